// A script client of the registered add-in: the system's script host creates the entry object
// by ProgID and calls the ribbon callbacks by name, as the host's ribbon does through the type
// library's names. Before any initialisation the callbacks that need it fail with E_FAIL; the load
// callback succeeds; a name the add-in does not have is not found.
#include "addin/tests/AddinTestSupport.h"

#include "testing/Scratch.h"

#include <filesystem>
#include <fstream>

namespace
{
using namespace addin_tests;

const char kScript[] = R"(var connector = new ActiveXObject("OVOutlookPlugin.OutlookConnector");
function outcome(call) {
    try {
        call();
        return "ok";
    } catch (e) {
        return "0x" + (e.number >>> 0).toString(16);
    }
}
WScript.Echo("OnGetVisible " + outcome(function () { connector.OnGetVisible(connector); }));
WScript.Echo("OnLoadImage " + outcome(function () { connector.OnLoadImage("1001"); }));
WScript.Echo("OnDefaultAction " + outcome(function () { connector.OnDefaultAction(connector); }));
WScript.Echo("OnRibbonLoaded " + outcome(function () { connector.OnRibbonLoaded(connector); }));
WScript.Echo("NoSuchCallback " + outcome(function () { connector.NoSuchCallback(connector); }));
)";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text)
    {
        if (c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else if (c != '\r')
        {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

TEST(ScriptClient, ResolvesTheRibbonCallbacksByName)
{
    CMachineRegistration registration;
    ASSERT_TRUE(registration.Succeeded());
    testing_support::CScratchFolder folder(L"addin_script");
    const std::wstring script = folder.Path(L"callbacks.js");
    {
        std::ofstream file(std::filesystem::path(script), std::ios::binary);
        file << kScript;
    }

    std::string output;
    ASSERT_EQ(0,
              RunProgram(L"\"" + SystemProgram(L"cscript.exe") + L"\" //Nologo \"" + script + L"\"", &output))
        << output;
    const std::vector<std::string> expected = {"OnGetVisible 0x80004005", "OnLoadImage 0x80004005",
                                               "OnDefaultAction 0x80004005", "OnRibbonLoaded ok",
                                               "NoSuchCallback 0x800a01b6"};
    EXPECT_EQ(expected, Lines(output)) << output;
}
} // namespace
