// SPDX-License-Identifier: GPL-3.0-or-later
// A small JSON reader for the tests, and a checker for the part of JSON Schema that
// dump.schema.json uses: type, properties, required, additionalProperties: false, items,
// enum, minimum, maximum, minItems, maxItems and $ref into "#/$defs/".
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrosk2::tmdtool::testing {

struct JsonMember;

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  bool integer = false;  // written without fraction or exponent
  std::string string;
  std::vector<JsonValue> array;
  // In document order. A member is a struct of its own rather than a std::pair: a pair of an
  // incomplete type may not be named inside the type itself.
  std::vector<JsonMember> object;

  // The member `key` of an object, or nullptr.
  const JsonValue* Find(std::string_view key) const;
  // Member access that fails the test when absent: returns a null value then.
  const JsonValue& operator[](std::string_view key) const;
  const JsonValue& operator[](size_t index) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// The document, or nullopt (with a reason in `error`) when `text` is not exactly one JSON value.
std::optional<JsonValue> ParseJson(std::string_view text, std::string& error);

// Where `value` departs from `schema` (with `root` for $ref), one line each; empty when it fits.
std::vector<std::string> ValidateJson(const JsonValue& value, const JsonValue& schema,
                                      const JsonValue& root, const std::string& path = "$");

}  // namespace tamrosk2::tmdtool::testing
