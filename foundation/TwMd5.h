// MD5 digests (RFC 1321) as 32 lower-case hex digits.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Result codes of a file digest; the texts are those of the trace log.
enum class TwMd5Result { Ok = 0, OpenFailed = 2, ReadFailed = 3, MissingInput = 4 };

std::string TwMd5OfBytes(std::string_view bytes);
// Reads the file in blocks; `digest` is empty unless the result is Ok.
TwMd5Result TwMd5OfFile(const std::filesystem::path& file, std::string& digest);
// "md5:002:File Error Opening/Creating Files." and its sisters, by code.
const char* TwMd5ErrorText(int code);
