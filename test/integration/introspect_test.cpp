// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The interface file that companion applications generate bindings from
// must declare what the live object serves.
#include "addonfixture.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace vestrel::testing {
namespace {

// Member name to its signature, "in->out" for methods, args for signals.
using Members = std::map<std::string, std::string>;

// Reduces introspection XML to two maps from member name to signature, so that the interface file
// and the live object can be compared with plain equality. tagsOf() cuts the text into tags,
// attribute() picks values out of them, and interfaceOf() walks the tags in document order and
// assembles the signatures of one interface. The first test holds the file against a table written
// out here; the second holds the running object against the file.
struct Interface {
    Members methods;
    Members signals;
};

// One tag of the XML, "<kind attributes>" or "</kind>"; std::regex is left
// out on purpose: GCC warns inside it under the sanitizers.
struct Tag {
    bool closing = false;
    std::string kind;
    std::string attributes;
};

// Text between tags is dropped. The attributes keep their leading blank and any trailing slash,
// and the callers rely on both: <arg type="i"/> becomes kind "arg" with attributes ' type="i"/'.
std::vector<Tag> tagsOf(const std::string &xml) {
    std::vector<Tag> tags;
    for (auto open = xml.find('<'); open != std::string::npos;
         open = xml.find('<', open + 1)) {
        const auto close = xml.find('>', open);
        if (close == std::string::npos) {
            break;
        }
        std::string body = xml.substr(open + 1, close - open - 1);
        Tag tag;
        tag.closing = !body.empty() && body[0] == '/';
        body.erase(0, tag.closing ? 1 : 0);
        // A bare tag such as <node> has no delimiter, so find_first_of gives npos and min() turns
        // that into the whole length. The slash in the set keeps the kind of <node/> free of it.
        const auto kindEnd =
            std::min(body.find_first_of(" \t\r\n/"), body.size());
        tag.kind = body.substr(0, kindEnd);
        tag.attributes = body.substr(kindEnd);
        tags.push_back(std::move(tag));
    }
    return tags;
}

// Returns the double-quoted value, or an empty string when the attribute is absent.
std::string attribute(const std::string &attributes, const std::string &name) {
    const std::string key = name + "=\"";
    for (auto at = attributes.find(key); at != std::string::npos;
         at = attributes.find(key, at + 1)) {
        // The blank before the key rules out longer names with the same ending: asking for "name"
        // must not match inside 'filename="x"'.
        if (at > 0 &&
            std::isspace(static_cast<unsigned char>(attributes[at - 1]))) {
            const auto begin = at + key.size();
            return attributes.substr(begin,
                                     attributes.find('"', begin) - begin);
        }
    }
    return "";
}

// Reads the members of one interface out of introspection XML.
Interface interfaceOf(const std::string &xml, const std::string &name) {
    Interface result;
    bool inside = false;
    // Set from a member's opening tag until its signature is stored, and null in between, so a
    // closing tag without an opening one stores nothing.
    Members *members = nullptr;
    // Types are appended in document order. For Key, the in arguments i and s and the out
    // arguments i and i give "is" and "ii", stored as "is->ii". An argument without a direction
    // counts as in, which is where signal arguments without one end up.
    std::string member, in, out;
    for (const auto &[closing, kind, attributes] : tagsOf(xml)) {
        const bool selfClosing =
            !attributes.empty() && attributes.back() == '/';
        if (kind == "interface") {
            // A closing tag or an interface of another name switches collection off, so the other
            // interfaces in the same XML are left out.
            inside = !closing && attribute(attributes, "name") == name;
        } else if (!inside) {
            continue;
        } else if (kind == "arg") {
            (attribute(attributes, "direction") == "out" ? out : in) +=
                attribute(attributes, "type");
        } else if (!closing && (kind == "method" || kind == "signal")) {
            members = kind == "method" ? &result.methods : &result.signals;
            member = attribute(attributes, "name");
            in.clear();
            out.clear();
        }
        // Runs after the opening branch, so a self-closing member is opened and stored in the same
        // pass; a method without arguments comes out as "->".
        if ((kind == "method" || kind == "signal") &&
            (closing || selfClosing) && members) {
            (*members)[member] = kind == "method" ? in + "->" + out : in;
            members = nullptr;
        }
    }
    return result;
}

TEST(InterfaceFile, DeclaresEveryMember) {
    std::ifstream file(VESTREL_INTERFACE_XML);
    ASSERT_TRUE(file) << VESTREL_INTERFACE_XML;
    std::stringstream xml;
    xml << file.rdbuf();
    const auto declared = interfaceOf(xml.str(), "vestrel.Input1");
    // Whole maps are compared, so an extra member fails the test just as a missing or changed one
    // does.
    EXPECT_EQ(declared.methods, (Members{{"Around", "->iss"},
                                         {"Commit", "isii->iii"},
                                         {"Context", "->ibassss"},
                                         {"Cue", "sss->i"},
                                         {"CueOff", "->i"},
                                         {"Key", "is->ii"},
                                         {"Undo", "iss->i"},
                                         {"UndoCheck", "i->i"}}));
    EXPECT_EQ(
        declared.signals,
        (Members{{"Committed", "iiii"}, {"Focus", "ib"}, {"KeysShown", "i"}}));
}

TEST_F(AddonTest, LiveObjectMatchesTheInterfaceFile) {
    std::ifstream file(VESTREL_INTERFACE_XML);
    std::stringstream xml;
    xml << file.rdbuf();
    const auto declared = interfaceOf(xml.str(), "vestrel.Input1");

    // Introspect returns the XML as its one string, which goes through the same parser as the
    // file.
    const auto reply =
        stranger->call("org.fcitx.Fcitx5", "/vestrel/Input",
                       "org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_TRUE(reply.ok())
        << reply.errorName() << ": " << reply.errorMessage();
    const auto live = interfaceOf(reply.s(0), "vestrel.Input1");
    EXPECT_EQ(live.methods, declared.methods);
    EXPECT_EQ(live.signals, declared.signals);
}

} // namespace
} // namespace vestrel::testing
