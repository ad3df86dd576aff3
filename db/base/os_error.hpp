// db/base/os_error.hpp
//
// Texts of operating-system errors as the system shows them: the C library's description of
// the error number followed by " (os error N)", e.g. "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace vk::db {

std::string os_error_text(int errnum);

// The text for a path that holds a NUL byte, which no file-system call can take.
inline constexpr const char* kNulInPathText = "file name contained an unexpected NUL byte";

}  // namespace vk::db
