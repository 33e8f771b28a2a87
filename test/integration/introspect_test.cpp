// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The interface file that companion applications generate bindings from
// must declare what the live object serves.
#include "addonfixture.h"

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace vestrel::testing {
namespace {

// Member name to its signature, "in->out" for methods, args for signals.
using Members = std::map<std::string, std::string>;

struct Interface {
    Members methods;
    Members signals;
};

std::string attribute(const std::string &tag, const std::string &name) {
    const std::regex pattern("\\b" + name + "=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(tag, match, pattern) ? match[1].str() : "";
}

// Reads the members of one interface out of introspection XML.
Interface interfaceOf(const std::string &xml, const std::string &name) {
    Interface result;
    const std::regex tags("<(/?)(interface|method|signal|arg)\\b([^>]*)>");
    bool inside = false;
    Members *members = nullptr;
    std::string member, in, out;
    for (std::sregex_iterator it(xml.begin(), xml.end(), tags), end; it != end;
         ++it) {
        const bool closing = (*it)[1] == "/";
        const std::string kind = (*it)[2];
        const std::string attributes = (*it)[3];
        const bool selfClosing =
            !attributes.empty() && attributes.back() == '/';
        if (kind == "interface") {
            inside = !closing && attribute(attributes, "name") == name;
        } else if (!inside) {
            continue;
        } else if (kind == "arg") {
            (attribute(attributes, "direction") == "out" ? out : in) +=
                attribute(attributes, "type");
        } else if (!closing) {
            members = kind == "method" ? &result.methods : &result.signals;
            member = attribute(attributes, "name");
            in.clear();
            out.clear();
        }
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
    EXPECT_EQ(declared.methods, (Members{{"Around", "->iss"},
                                         {"Commit", "isii->iii"},
                                         {"Context", "->ibassss"},
                                         {"Cue", "sss->i"},
                                         {"CueOff", "->i"},
                                         {"Key", "is->ii"},
                                         {"Undo", "iss->i"},
                                         {"UndoCheck", "i->i"}}));
    EXPECT_EQ(declared.signals,
              (Members{{"Committed", "iiii"}, {"Focus", "ib"}}));
}

TEST_F(AddonTest, LiveObjectMatchesTheInterfaceFile) {
    std::ifstream file(VESTREL_INTERFACE_XML);
    std::stringstream xml;
    xml << file.rdbuf();
    const auto declared = interfaceOf(xml.str(), "vestrel.Input1");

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
