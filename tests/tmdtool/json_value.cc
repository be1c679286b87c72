// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tamrosk2::tmdtool::testing {

// Reads JSON text into a tree of JsonValue nodes and checks such a tree against a schema that is
// itself a JsonValue. ParseJson runs a recursive-descent Parser over the text: Value calls itself
// for members and items, and String, Number and Word take the leaves. The parser's methods share
// one read position and one error text, and any error makes the whole parse return nothing.
// ValidateJson then walks value and schema together, looking schema keywords up with Find and
// collecting problems rather than stopping at the first.
const JsonValue* JsonValue::Find(std::string_view key) const {
  for (const auto& [name, value] : object) {
    // The first member of a repeated name wins. A value that is no object has no members here, so
    // the answer is nullptr.
    if (name == key) return &value;
  }
  return nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
  // Static, so that the reference returned for an absent member outlives the call and a chain such
  // as v["a"]["b"] can go on after the failed expectation.
  static const JsonValue kNull;
  const JsonValue* found = Find(key);
  EXPECT_NE(found, nullptr) << "no member " << key;
  return found ? *found : kNull;
}

const JsonValue& JsonValue::operator[](size_t index) const {
  static const JsonValue kNull;
  // EXPECT_LT records the failure without leaving the function, so the bound is tested again below
  // before the element is touched.
  EXPECT_LT(index, array.size());
  return index < array.size() ? array[index] : kNull;
}

namespace {

// Good for one document: position, depth and error are not reset, and the text is only viewed, so
// it must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document(std::string& error) {
    std::optional<JsonValue> value = Value();
    Space();
    // One value may be followed by whitespace alone. Empty text fails earlier, in Value, and gives
    // "unexpected end at byte 0".
    if (value && at_ != text_.size()) Fail("text after the document");
    if (!error_.empty()) {
      error = error_ + " at byte " + std::to_string(at_);
      return std::nullopt;
    }
    return value;
  }

 private:
  void Fail(const std::string& why) {
    // The first reason is kept, since callers add their own while the failure unwinds. In "[1,x]"
    // the x gives "not a value", and the "missing ]" that follows is dropped.
    if (error_.empty()) error_ = why;
  }
  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Whitespace is skipped even when the character does not match, so a failed Eat leaves the
  // position at the next token.
  bool Eat(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<JsonValue> Value() {
    // Bounds the recursion. Scalars count as a level too: 64 nested arrays pass when the innermost
    // is empty, but with a number inside it that number is level 65 and fails.
    if (++depth_ > 64) {
      Fail("nested too deeply");
      return std::nullopt;
    }
    Space();
    JsonValue value;
    if (at_ >= text_.size()) {
      Fail("unexpected end");
    } else if (text_[at_] == '{') {
      ++at_;
      value.type = JsonValue::Type::kObject;
      // The empty object is settled before the loop, which then demands a member after every
      // comma: {"a":1,} fails as a bad object member.
      if (!Eat('}')) {
        do {
          // String does not skip whitespace itself and expects the quote at the current position.
          Space();
          std::optional<std::string> key = String();
          if (!key || !Eat(':')) {
            Fail("bad object member");
            break;
          }
          std::optional<JsonValue> member = Value();
          if (!member) break;
          value.object.push_back({*key, std::move(*member)});
        } while (Eat(','));
        if (!Eat('}')) Fail("missing }");
      }
    } else if (text_[at_] == '[') {
      ++at_;
      value.type = JsonValue::Type::kArray;
      if (!Eat(']')) {
        do {
          std::optional<JsonValue> item = Value();
          if (!item) break;
          value.array.push_back(std::move(*item));
        } while (Eat(','));
        if (!Eat(']')) Fail("missing ]");
      }
    } else if (text_[at_] == '"') {
      std::optional<std::string> s = String();
      value.type = JsonValue::Type::kString;
      if (s) value.string = *s;
    } else if (Word("true") || Word("false")) {
      value.type = JsonValue::Type::kBool;
      // Word has moved past the literal, so its last two letters tell which it was: "ue" for true,
      // "se" for false.
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
    } else if (Word("null")) {
      value.type = JsonValue::Type::kNull;
    } else {
      Number(value);
    }
    --depth_;
    // Checked once for all branches: an error left by a nested call also discards the partly
    // filled value here.
    if (!error_.empty()) return std::nullopt;
    return value;
  }

  void Number(JsonValue& value) {
    size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // Takes a run of digits and tells whether there was at least one, which the whole part,
    // fraction and exponent each need.
    auto digits = [&] {
      size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (!digits()) return Fail("not a value");
    if (text_[start] == '0' || (text_[start] == '-' && text_[start + 1] == '0')) {
      // Only the whole part has been read so far, so 0.5 and -0 pass with lengths 1 and 2, while
      // 01 and -01 are refused.
      if (at_ - start > (text_[start] == '-' ? 2u : 1u)) return Fail("leading zero");
    }
    value.integer = true;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      value.integer = false;
      if (!digits()) return Fail("bad fraction");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      value.integer = false;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return Fail("bad exponent");
    }
    value.type = JsonValue::Type::kNumber;
    // Copied because strtod needs a terminating null, which a string_view does not promise.
    value.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
  }

  std::optional<std::string> String() {
    // No reason is set when the opening quote is absent; the object branch of Value supplies one.
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    ++at_;
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      // The cast keeps UTF-8 bytes from 0x80 up out of this test; as a signed char they would be
      // negative and count as control characters.
      if (static_cast<unsigned char>(c) < 0x20) {
        Fail("control character in a string");
        return std::nullopt;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last byte leaves the loop and is reported below as an unterminated
      // string.
      if (at_ >= text_.size()) break;
      char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          // Fail returns nothing, so the comma expression supplies the empty result.
          if (at_ + 4 > text_.size()) return Fail("bad escape"), std::nullopt;
          unsigned code = std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16);
          at_ += 4;
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else {
            out += '?';  // the tests compare ASCII only
          }
          break;
        }
        default:
          Fail("bad escape");
          return std::nullopt;
      }
    }
    if (at_ >= text_.size()) {
      Fail("unterminated string");
      return std::nullopt;
    }
    ++at_;
    return out;
  }

  std::string_view text_;
  size_t at_ = 0;
  int depth_ = 0;
  std::string error_;
};

const char* TypeName(const JsonValue& v) {
  switch (v.type) {
    case JsonValue::Type::kNull:
      return "null";
    case JsonValue::Type::kBool:
      return "boolean";
    case JsonValue::Type::kNumber:
      return v.integer ? "integer" : "number";
    case JsonValue::Type::kString:
      return "string";
    case JsonValue::Type::kArray:
      return "array";
    case JsonValue::Type::kObject:
      return "object";
  }
  return "";
}

// "number" is asked of the type itself because TypeName calls 3 an "integer"; so 3 fits both names
// and 3.5 only "number".
bool HasType(const JsonValue& v, const std::string& type) {
  if (type == "number") return v.type == JsonValue::Type::kNumber;
  return type == TypeName(v);
}

// Numbers compare as doubles, so 1 and 1.0 are equal however they were written.
bool Equal(const JsonValue& a, const JsonValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case JsonValue::Type::kNull:
      return true;
    case JsonValue::Type::kBool:
      return a.boolean == b.boolean;
    case JsonValue::Type::kNumber:
      return a.number == b.number;
    case JsonValue::Type::kString:
      return a.string == b.string;
    default:
      return false;  // the schema's enums hold scalars only
  }
}

}  // namespace

std::optional<JsonValue> ParseJson(std::string_view text, std::string& error) {
  return Parser(text).Document(error);
}

std::vector<std::string> ValidateJson(const JsonValue& value, const JsonValue& schema,
                                      const JsonValue& root, const std::string& path) {
  std::vector<std::string> problems;
  auto add = [&](const std::string& why) { problems.push_back(path + ": " + why); };
  if (const JsonValue* ref = schema.Find("$ref")) {
    const std::string prefix = "#/$defs/";
    const JsonValue* defs = root.Find("$defs");
    // "#/$defs/" is cut off and the rest looked up as one name. A different prefix, an absent
    // $defs or an unknown name leaves no target.
    const JsonValue* target = ref->string.rfind(prefix, 0) == 0 && defs
                                  ? defs->Find(ref->string.substr(prefix.size()))
                                  : nullptr;
    if (!target) {
      add("unresolved $ref " + ref->string);
      return problems;
    }
    // The target takes the place of this schema, so keywords beside $ref are not looked at. The
    // path stays the same, as the value does.
    return ValidateJson(value, *target, root, path);
  }
  if (const JsonValue* type = schema.Find("type")) {
    bool fits = false;
    if (type->type == JsonValue::Type::kString) fits = HasType(value, type->string);
    // Handles a list of type names, where one match is enough; for a single name the array is
    // empty and the loop does nothing.
    for (const JsonValue& t : type->array) fits |= HasType(value, t.string);
    if (!fits) {
      add(std::string("is ") + TypeName(value));
      // A wrong type ends the check, as the later keywords would read fields this value never
      // filled, such as a number still at 0.
      return problems;
    }
  }
  if (const JsonValue* options = schema.Find("enum")) {
    bool found = false;
    for (const JsonValue& option : options->array) found |= Equal(option, value);
    if (!found) add("is not one of the enum values");
  }
  if (const JsonValue* minimum = schema.Find("minimum");
      minimum && value.number < minimum->number) {
    add("is below the minimum");
  }
  if (const JsonValue* maximum = schema.Find("maximum");
      maximum && value.number > maximum->number) {
    add("is above the maximum");
  }
  if (value.type == JsonValue::Type::kArray) {
    if (const JsonValue* minItems = schema.Find("minItems");
        minItems && value.array.size() < minItems->number) {
      add("has too few items");
    }
    if (const JsonValue* maxItems = schema.Find("maxItems");
        maxItems && value.array.size() > maxItems->number) {
      add("has too many items");
    }
    if (const JsonValue* items = schema.Find("items")) {
      for (size_t i = 0; i < value.array.size(); ++i) {
        // Each item's path carries its index: the third element of "$.a" reports as "$.a[2]".
        auto more =
            ValidateJson(value.array[i], *items, root, path + "[" + std::to_string(i) + "]");
        problems.insert(problems.end(), more.begin(), more.end());
      }
    }
  }
  if (value.type == JsonValue::Type::kObject) {
    const JsonValue* properties = schema.Find("properties");
    if (const JsonValue* required = schema.Find("required")) {
      for (const JsonValue& name : required->array) {
        if (!value.Find(name.string)) add("lacks " + name.string);
      }
    }
    const JsonValue* additional = schema.Find("additionalProperties");
    for (const auto& [name, member] : value.object) {
      const JsonValue* property = properties ? properties->Find(name) : nullptr;
      if (property) {
        auto more = ValidateJson(member, *property, root, path + "." + name);
        // Nested problems arrive with their full path already in front, so they are appended
        // without add, which would prefix this object's path again.
        problems.insert(problems.end(), more.begin(), more.end());
      } else if (additional && additional->type == JsonValue::Type::kBool && !additional->boolean) {
        // Undescribed members are reported only when additionalProperties is the literal false;
        // without the keyword they pass unchecked.
        add("has " + name + ", which the schema does not describe");
      }
    }
  }
  return problems;
}

}  // namespace tamrosk2::tmdtool::testing
