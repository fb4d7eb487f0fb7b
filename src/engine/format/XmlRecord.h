#pragma once
// XML text of a plain record: a declaration, a root element named after the record type and one
// child element per field, in the given order, each holding the field's text.
//
//   <?xml version="1.0" encoding="utf-8"?><Point><x>1</x><y>2</y></Point>
//
// Written without indentation or byte-order mark. Reading accepts a leading byte-order mark,
// white space between elements, attributes on the root (namespace declarations) and fields in any
// order; a field that appears twice keeps its first value.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using XmlFields = std::vector<std::pair<std::string, std::string>>;

std::string writeXmlRecord(const std::string& rootName, const XmlFields& fields);

// The fields of a record whose root is `rootName`; empty optional (and `error` filled when given)
// when the text is not well-formed XML or its root element has another name.
std::optional<XmlFields> readXmlRecord(std::string_view xml, const std::string& rootName,
                                       std::string* error = nullptr);

}  // namespace engine
