/*
 * Builds a JSON object as text in one string that stays open: the closing brace is added only when
 * the object is written out as a line or placed in an array. Each field method has key() write the
 * comma and the name, then appends the value. Names are not compared, so a name given twice
 * appears twice.
 */
#include "cli/json_line.hpp"

#include <cmath>
#include <cstdio>

#include "base/duration.hpp"
#include "base/utf8.hpp"

namespace quillmar::cli {

std::string json_string(std::string_view utf8) {
  const std::string valid = valid_utf8(utf8);
  std::string out = "\"";
  for (const char c : valid) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

JsonLine::JsonLine(std::string_view event) : body_("{\"event\":" + json_string(event)) {}

JsonLine JsonLine::object() { return JsonLine(); }

void JsonLine::key(std::string_view name) {
  // A body of one character is the lone opening brace, so the first field gets no comma.
  if (body_.size() > 1) body_ += ',';
  body_.append(json_string(name)).append(":");
}

JsonLine& JsonLine::objects(std::string_view name, const std::vector<JsonLine>& values) {
  key(name);
  body_ += '[';
  // A nested body is still open, so its brace is added here.
  for (std::size_t i = 0; i < values.size(); ++i) body_.append(i ? "," : "").append(values[i].body_).append("}");
  body_ += ']';
  return *this;
}

JsonLine& JsonLine::text(std::string_view name, std::string_view value) {
  key(name);
  body_ += json_string(value);
  return *this;
}

JsonLine& JsonLine::text_or_null(std::string_view name, const std::optional<std::string>& value) {
  // text() writes the key itself, so key() must be called only on the null path.
  if (value) return text(name, *value);
  key(name);
  body_ += "null";
  return *this;
}

JsonLine& JsonLine::texts(std::string_view name, const std::vector<std::string>& values) {
  key(name);
  body_ += "[";
  for (std::size_t i = 0; i < values.size(); ++i) body_.append(i ? "," : "").append(json_string(values[i]));
  body_ += "]";
  return *this;
}

JsonLine& JsonLine::number(std::string_view name, double value) {
  key(name);
  // The shortest form that reads back the same; JSON has no infinity.
  body_ += std::isfinite(value) ? duration_text(value) : "null";
  return *this;
}

JsonLine& JsonLine::number_or_null(std::string_view name, std::optional<double> value) {
  if (value) return number(name, *value);
  key(name);
  body_ += "null";
  return *this;
}

JsonLine& JsonLine::integer(std::string_view name, std::int64_t value) {
  key(name);
  body_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::flag(std::string_view name, bool value) {
  key(name);
  body_ += value ? "true" : "false";
  return *this;
}

}  // namespace quillmar::cli
