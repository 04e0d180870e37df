// The string table against the code: every id the code names in a lookup
// exists, and every text with a conversion in it is a template whose
// conversions are the ones its user fills.
#include "support/resources.h"
#include "support/textfill.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The program's own source files (tests and fuzz targets name ids of their own).
std::map<std::string, std::string> program_sources(void) {
    std::map<std::string, std::string> files;
    for (const char *folder : {"app", "db", "forms", "funds", "graphs", "lists", "ports",
                               "projections", "reports", "risk", "support", "toolkit", "tools"}) {
        fs::path root = fs::path(source_dir()) / folder;
        // A folder that is not there is passed over without a failure; the file count asserted in
        // the test below catches a wrong source folder.
        if (!fs::exists(root)) continue;
        for (const auto &e : fs::recursive_directory_iterator(root)) {
            std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                files[e.path().string()] = read_file(e.path().string());
        }
    }
    return files;
}

TEST(ResourceIds, EveryIdTheCodeLooksUpExists) {
    auto files = program_sources();
    // With no sources the loops below would have nothing to check, so this stops the test with the
    // folder it searched.
    ASSERT_GT(files.size(), 50u) << "sources not found under " << source_dir();
    // Enumerators "NAME = number", per file and program-wide.
    const std::regex enumerator(R"(\b([A-Z][A-Z0-9_]+)\s*=\s*(\d+)\b)");
    // A file has one value for a name, the last one found in it. The program-wide map keeps a set,
    // since different files may give the same name different numbers.
    std::map<std::string, std::map<std::string, int>> local;
    std::map<std::string, std::set<int>> global;
    for (const auto &[path, text] : files)
        for (std::sregex_iterator m(text.begin(), text.end(), enumerator), end; m != end; ++m) {
            // Only plain decimal values get here: in "= 0x10" the pattern's closing word boundary
            // fails between the 0 and the x, and a minus sign does not match at all.
            int v = std::stoi((*m)[2]);
            local[path][(*m)[1]] = v;
            global[(*m)[1]].insert(v);
        }
    // Lookups whose id is one literal or one name; message n is string 9198 + 2n.
    const std::regex lookup(
        R"(\b(res_string_required|res_string|rpt_string|text_or|message_text)\(\s*([A-Za-z_][A-Za-z0-9_]*|\d+)\s*[,)])");
    int checked = 0;
    for (const auto &[path, text] : files)
        for (std::sregex_iterator m(text.begin(), text.end(), lookup), end; m != end; ++m) {
            // The argument is resolved in order: a literal number, then a name from the same file,
            // then the name anywhere in the program. The file's own value goes first because
            // another file may use that name for another number. In the last case every known
            // value is checked, as the text alone does not tell which one is meant.
            std::string fn = (*m)[1], arg = (*m)[2];
            std::set<int> ids;
            if (isdigit((unsigned char)arg[0]))
                ids.insert(std::stoi(arg));
            else if (local[path].count(arg))
                ids.insert(local[path][arg]);
            else if (global.count(arg))
                ids = global[arg];
            else
                continue; // a variable: its ids are checked where they are named
            for (int id : ids) {
                // For example, message_text(101) is checked as string 9198 + 202 = 9400; the other
                // functions take the string id directly.
                int res = fn == "message_text" ? 9198 + 2 * id : id;
                EXPECT_NE(res_string(res), nullptr) << path << ": " << fn << "(" << arg << ")";
                checked++;
            }
        }
    // Guards the lookup pattern itself: if the functions were renamed, it would match nothing and
    // the test would otherwise still pass.
    EXPECT_GT(checked, 50);
}

// Every string with a conversion, the kinds its user fills ('s' text, 'd'
// integer, 'f' real) and who fills it; kinds nullptr: a plain text that is
// never filled.
struct Template {
    int id;
    // One letter for each conversion the text must have, so "sdd" fits "Fund Detail: %s (%d of
    // %d)".
    const char *kinds;
    // Used only in the failure messages, to point to the code that has to change along with the
    // text.
    const char *user;
};
// Keep one row per id, because the map built from this table holds a single row for each. A new
// string with a conversion needs a row here, and a row must go when its string does.
const Template kTemplates[] = {
    {512, "s", "the save prompts of the projection and fund detail windows"},
    {560, "s", "proj_failure_text"},
    {564, "sf", "proj_failure_text"},
    {566, "sf", "proj_failure_text"},
    {568, "sf", "proj_failure_text"},
    {570, "sf", "proj_failure_text"},
    {576, "sf", "proj_failure_text (a monthly rate)"},
    {588, "s", "proj_window_title"},
    {596, "s", "the table window's title"},
    {609, "d", "the report printer's page label"},
    {1205, "ss", "projection labels (word, suffix)"},
    {1211, "s", "projection labels"},
    {1213, "s", "projection labels"},
    {1532, "s", "fund projection labels (the word)"},
    {1538, "s", "fund projection labels"},
    {1815, "ss", "projection labels (word, suffix)"},
    {1821, "s", "projection labels"},
    {1823, "s", "projection labels"},
    {1350, "ds", "the fund report's heading"},
    {1352, "d", "the fund report's count"},
    {1418, "ds", "the family report's heading"},
    {1426, "d", "the family report's count"},
    {1458, "sdd", "the fund detail title"},
    {1459, "ss", "the fund detail name and qualifier"},
    {1460, "d", "the fund detail data year"},
    {1680, nullptr, "interview text: '30% seems'"},
    {620, "s", "proj_save_target"},
    {621, "ss", "proj_save_target (name, what is there)"},
    {622, "ss", "proj_save_target (name, the system's reason)"},
    {7000, "s", "mf_open's invalid database box"},
    {7001, "d", "sort_family_list's unknown sort"},
    {7002, "s", "mf_open's database in use box"},
    {7004, "d", "mf_note_write's write error box"},
    {7100, "s", "the family help topic"},
    {9052, "s", "tk_single_instance"},
    {9057, "s", "the printing boxes of both ports"},
    {9058, "s", "tk_single_instance"},
    {9059, "s", "tk_save_target"},
    {9200, "sd", "fatal_message"},
    {9202, "s", "fatal_message"},
    {9210, "d", "fatal_message"},
    {9214, "sd", "fatal_message"},
    {9216, "ssd", "fatal_message"},
    {9222, "sd", "fatal_message"},
    {9226, "s", "fatal_message"},
    {9228, "s", "fatal_message"},
    {9232, "s", "fatal_message"},
    {9234, "s", "fatal_message"},
    {9398, "s", "fatal_message"},
    {9402, "s", "file messages"},
    {9404, "s", "file messages"},
    {9406, "s", "file messages"},
    {9408, "s", "file messages"},
    {9414, "d", "fatal_message"},
};

// A conversion as text_fill makes it, wherever in a string.
bool has_conversion(const char *text) {
    // Flags, width, precision, then the kind. A space counts as a flag, so "30% seems" matches as
    // "% s"; that is why the plain text 1680 needs a row with null kinds. The expression is static
    // so that it is compiled once and not for each string.
    static const std::regex conversion(R"(%[-+ 0]*\d*(\.\d+)?[sdiufeEgG])");
    std::string t = text;
    // Escaped percent signs go first, or the second one could start a false match: "5%% due" holds
    // "% d". The position does not advance after an erase, since the rest of the text moves up to
    // it; "%%%s" becomes "%s" and still counts.
    for (size_t at = 0; (at = t.find("%%", at)) != std::string::npos;)
        t.erase(at, 2);
    return std::regex_search(t, conversion);
}

TEST(ResourceIds, EveryTemplateHasTheConversionsItsUserFills) {
    std::map<int, const Template *> listed;
    for (const Template &t : kTemplates)
        listed[t.id] = &t;
    for (int i = 0; i < res_table_count; i++) {
        const ResEntry &e = res_table[i];
        // Strings without a conversion need no row, so most edits to plain texts never touch the
        // table.
        if (!has_conversion(e.text)) continue;
        auto it = listed.find(e.id);
        if (it == listed.end()) {
            // A failure that does not end the test, so one run names every unlisted string.
            ADD_FAILURE() << e.id << " \"" << e.text << "\" has a conversion but no user listed";
            continue;
        }
        if (it->second->kinds) {
            EXPECT_TRUE(text_template_fits(e.text, it->second->kinds))
                << e.id << " \"" << e.text << "\" for " << it->second->user << " fills "
                << it->second->kinds;
        }
    }
    // The loop above walks the strings that exist, so a row whose string is gone shows up only
    // here.
    for (const Template &t : kTemplates)
        EXPECT_NE(res_string(t.id), nullptr) << t.id << " (" << t.user << ")";
}

} // namespace
