/*
 * Turns a list of name and text pairs into a small XML document and back, going through a pugixml
 * tree in both directions. Reading fails on malformed XML or a wrong root name; it does not check
 * which fields are present, so a caller must.
 */
#include "engine/format/XmlRecord.h"

#include <sstream>

#include <pugixml.hpp>

namespace engine {

std::string writeXmlRecord(const std::string& rootName, const XmlFields& fields) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(rootName.c_str());
    for (const auto& [name, text] : fields) root.append_child(name.c_str()).text().set(text.c_str());
    std::ostringstream out;
    // The tree already holds a declaration node, so save() adds none of its own.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

std::optional<XmlFields> readXmlRecord(std::string_view xml, const std::string& rootName, std::string* error) {
    // pugixml skips a leading byte-order mark itself.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        if (error) *error = std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
        return std::nullopt;
    }
    const pugi::xml_node root = doc.document_element();
    if (rootName != root.name()) {
        if (error) *error = "root element is <" + std::string(root.name()) + ">, expected <" + rootName + ">";
        return std::nullopt;
    }
    XmlFields fields;
    for (pugi::xml_node child : root.children()) {
        // Text directly under the root is a node too, but not a field.
        if (child.type() != pugi::node_element) continue;
        bool seen = false;
        for (const auto& f : fields)
            if (f.first == child.name()) seen = true;
        // An element without text gives an empty string; text inside nested elements is not
        // collected.
        if (!seen) fields.emplace_back(child.name(), child.text().get());
    }
    return fields;
}

}  // namespace engine
