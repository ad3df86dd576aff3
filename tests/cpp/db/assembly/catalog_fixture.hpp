// A small SQLite database of related tables for catalog building tests: organisations with
// legal forms, web sites, former names and statuses; their people with e-mail addresses; the
// places they are in; a product list with codes; and a country list with ISO codes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/source/sqlite_source.hpp"
#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db::testing {

// Returns the statements in the order they must run: each table is created before its rows are
// inserted, and places come before organisations, which come before people, so every row named by
// a REFERENCES column already exists when a row points at it.
inline const std::vector<std::string>& catalog_fixture_sql() {
  // A function-local static, built on the first call and shared by every later caller. A few rows
  // have unusual values: the German and French places have a NULL state_code, one former_name
  // holds two names split by a semicolon, and person 4's e-mail domain differs from their
  // organisation's web site. Products and countries have no key and no link to the other tables.
  static const std::vector<std::string> sql = {
      "CREATE TABLE places (place_id INTEGER PRIMARY KEY, city TEXT, state_code TEXT, "
      "country TEXT)",
      "INSERT INTO places VALUES (1, 'Springfield', 'IL', 'United States'), "
      "(2, 'Saint Louis', 'MO', 'United States'), (3, 'Austin', 'TX', 'United States'), "
      "(4, 'Fort Worth', 'TX', 'United States'), (5, 'Munich', NULL, 'Germany'), "
      "(6, 'Mount Vernon', 'WA', 'United States'), (7, 'Cologne', NULL, 'Germany'), "
      "(8, 'Lyon', NULL, 'France')",
      "CREATE TABLE organisations (org_id INTEGER PRIMARY KEY, name TEXT, website TEXT, "
      "former_name TEXT, status TEXT, place_id INTEGER REFERENCES places(place_id))",
      "INSERT INTO organisations VALUES "
      "(1, 'Acme Widgets Inc', 'https://www.acme-widgets.com', 'Acme Manufacturing', 'Active', 1),"
      "(2, 'Globex Corporation', 'http://globex.com/about', NULL, 'Active', 2),"
      "(3, 'Initech LLC', 'https://initech.io', 'Initech Software; Initrode', 'Inactive', 3),"
      "(4, 'Umbrella Holdings Ltd', 'https://umbrella-holdings.co.uk', NULL, 'Pending', 5),"
      "(5, 'Stark Industries', 'https://www.starkindustries.com', NULL, 'Active', 4),"
      "(6, 'Wayne Enterprises Inc.', 'https://wayne.example.com', 'Wayne Corp', 'Active', 6),"
      "(7, 'Hooli GmbH', 'https://hooli.de', NULL, 'Inactive', 7),"
      "(8, 'Vandelay Industries', 'https://vandelay.com', 'Vandelay Imports', 'Pending', 8)",
      "CREATE TABLE people (person_id INTEGER PRIMARY KEY, full_name TEXT, email TEXT, "
      "org_id INTEGER REFERENCES organisations(org_id))",
      "INSERT INTO people VALUES (1, 'John Smith', 'john.smith@acme-widgets.com', 1), "
      "(2, 'Katherine Jones', 'kjones@globex.com', 2), "
      "(3, 'Robert Brown', 'rbrown@initech.io', 3), "
      "(4, 'William Taylor', 'wtaylor@gmail.com', 4), "
      "(5, 'Elizabeth Wilson', 'ewilson@starkindustries.com', 5), "
      "(6, 'Margaret Davis', 'mdavis@wayne.example.com', 6), "
      "(7, 'Thomas Miller', 'tmiller@hooli.de', 7), "
      "(8, 'Susan Moore', 'smoore@vandelay.com', 8)",
      "CREATE TABLE products (product_code TEXT, product_name TEXT, category TEXT)",
      "INSERT INTO products VALUES ('AX-100', 'Anvil Deluxe', 'Hardware/Tools'), "
      "('AX-200', 'Rocket Skates', 'Sporting Goods'), "
      "('BX-310', 'Giant Magnet', 'Hardware/Tools'), "
      "('CX-420', 'Portable Hole', 'Novelty Items'), "
      "('CX-421', 'Earthquake Pills', 'Novelty Items')",
      "CREATE TABLE countries (iso_code TEXT, country_name TEXT)",
      "INSERT INTO countries VALUES ('DE', 'Germany'), ('FR', 'France'), "
      "('US', 'United States'), ('GB', 'United Kingdom'), ('NL', 'Netherlands')",
  };
  // Returns a reference to the static, so the statements are not rebuilt on each call.
  return sql;
}

// The database in `dir`/catalog.sqlite, as a SQLite table source.
inline std::unique_ptr<SqliteTableSource> make_catalog_fixture(const std::string& dir) {
  // The file name is fixed, so two fixtures built in the same `dir` share one database file.
  SqlitePool pool = test_pool(dir + "/catalog.sqlite");
  // Runs the statements one by one in list order. The CREATE TABLE statements have no IF NOT
  // EXISTS, so building into a directory that already holds the catalog would meet tables that
  // already exist.
  for (const std::string& statement : catalog_fixture_sql()) exec(pool, statement);
  // The pool is moved into the source, which owns it from here on. The local `pool` must not be
  // used after this line.
  return std::make_unique<SqliteTableSource>(std::move(pool));
}

}  // namespace vk::db::testing
