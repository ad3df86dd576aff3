#include "db/profile/contact_domain.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vk::db {
namespace {

struct Case {
  std::string text;
  std::optional<std::string> domain;
};

TEST(ContactDomain, NormalizeDomainName) {
  const std::string label63(63, 'a');
  const Case cases[] = {
      {"Acme.COM", "acme.com"},
      {"acme.com.", "acme.com"},
      {"www.acme.com", "acme.com"},
      {"www.www.acme.com", "acme.com"},
      {" <[acme.co.uk]> ", "acme.co.uk"},
      {"sub-1.acme-widgets.io", "sub-1.acme-widgets.io"},
      {"www.", std::nullopt},
      {"www.com", std::nullopt},  // one label left
      {"acme..com", std::nullopt},
      {"ac_me.com", std::nullopt},
      {"ac me.com", std::nullopt},
      {"z\u00FCrich.ch", std::nullopt},
      {"acme", std::nullopt},
      {"acme.c", std::nullopt},
      {"acme." + std::string(25, 'c'), std::nullopt},
      {"acme." + std::string(24, 'c'), "acme." + std::string(24, 'c')},
      {"acme.c0m", std::nullopt},
      {"192.168.0.1", std::nullopt},
      {label63 + ".com", label63 + ".com"},
      {label63 + "a.com", std::nullopt},
      {"-acme.com", std::nullopt},
      {"acme-.com", std::nullopt},
      {".acme.com", std::nullopt},
      {"", std::nullopt},
      {"()", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_domain_name(c.text), c.domain) << "'" << c.text << "'";
  }
}

TEST(ContactDomain, ContactDomain) {
  const Case cases[] = {
      // e-mail addresses: the part after the last "@"
      {"jane@acme.com", "acme.com"},
      {"<jane@Acme.com>", "acme.com"},
      {"\"Jane\"@acme.com", "acme.com"},
      {"jane@foo@acme.com", "acme.com"},
      {"mailto:jane@acme.com", "acme.com"},
      {"jane@acme.com (work)", std::nullopt},
      {"see our site", std::nullopt},
      {"jane@localhost", std::nullopt},
      // web addresses
      {"https://acme.com:8443/contact?x=1#top", "acme.com"},
      {"HTTP://WWW.Acme.com/", "acme.com"},
      {"www.acme.com:8080", "acme.com"},
      {"www.acme.com/path", "acme.com"},
      {"https:///path", std::nullopt},
      {"https://", std::nullopt},
      {"://acme.com", "acme.com"},  // no scheme before "://": still a web address
      // a scheme makes a web address even with an "@" in it (docs/design.md, item 9)
      {"https://acme.com/contact?ref=jane@globex.com", "acme.com"},
      {"http://user@acme.com/path", "acme.com"},
      {"ftp://user:secret@files.acme.com:21/", "files.acme.com"},
      {"https://jane@", std::nullopt},
      // without a scheme, a text starting with "www." or with a "/" before its last "@" is a
      // web address too: its "@" stands in a path or query
      {"www.acme.com/?ref=a@globex.com", "acme.com"},
      {"WWW.Acme.com/contact@globex.com", "acme.com"},
      {"acme.com/?ref=a@globex.com", std::nullopt},
      {"acme.com/x?to=jane@foo@globex.com", std::nullopt},
      {"jane@acme.com/x", std::nullopt},
      {"www.jane@acme.com", std::nullopt},
      {"wwwjane@acme.com", "acme.com"},
      {"jane.doe+news@acme.com", "acme.com"},
      // bare domains
      {"acme.com", "acme.com"},
      {"(acme.com)", "acme.com"},
      {"acme.com.", "acme.com"},
      {"acme.com:8080", std::nullopt},
      {"acme.com/about", std::nullopt},
      {"acme\\com.org", std::nullopt},
      {"acme", std::nullopt},
      {"", std::nullopt},
      {" \t", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contact_domain(c.text), c.domain) << "'" << c.text << "'";
  }
}

TEST(ContactDomain, HasNonLetterChar) {
  EXPECT_FALSE(has_non_letter_char(""));
  EXPECT_FALSE(has_non_letter_char("comORG"));
  EXPECT_TRUE(has_non_letter_char("c0m"));
  EXPECT_TRUE(has_non_letter_char("co-uk"));
  EXPECT_TRUE(has_non_letter_char("\u00E9"));
}

}  // namespace
}  // namespace vk::db
