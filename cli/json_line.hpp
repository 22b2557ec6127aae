#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::cli {

// One JSON object on one line, built field by field. Texts are UTF-8; bytes
// that are not (a file name on Linux may hold any) become U+FFFD, so every
// line is valid JSON.
class JsonLine {
 public:
  explicit JsonLine(std::string_view event);
  // An object without an event, to stand inside another.
  static JsonLine object();

  JsonLine& text(std::string_view name, std::string_view value);
  JsonLine& text_or_null(std::string_view name, const std::optional<std::string>& value);
  JsonLine& texts(std::string_view name, const std::vector<std::string>& values);
  JsonLine& number(std::string_view name, double value);
  JsonLine& number_or_null(std::string_view name, std::optional<double> value);
  JsonLine& integer(std::string_view name, std::int64_t value);
  JsonLine& flag(std::string_view name, bool value);
  JsonLine& objects(std::string_view name, const std::vector<JsonLine>& values);

  // The object and a line break.
  std::string line() const { return body_ + "}\n"; }

 private:
  JsonLine() : body_("{") {}
  void key(std::string_view name);
  std::string body_;
};

// A JSON string literal of the text.
std::string json_string(std::string_view utf8);

}  // namespace quillmar::cli
