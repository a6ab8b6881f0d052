// Host scripts over the simulated host.
#include "testing/host/ScriptRunner.h"

#include <cwctype>
#include <sstream>

#include "platform/Handles.h"
#include "support/Log.h"
#include "support/TextConversion.h"
#include "testing/MessagePump.h"

namespace simhost
{
namespace
{
// Returns a copy with each character passed through towlower, so the caller's text is left as it
// was. Script verbs, item kinds, folder names and recipient types are compared through it, which
// makes them case-insensitive.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Strips spaces, tabs and carriage returns from both ends. The carriage return matters because
// getline on a CRLF script leaves it on each line: "  get a Subject\r" becomes "get a Subject". A
// line of blanks gives an empty string.
std::wstring Trim(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t last = text.find_last_not_of(L" \t\r");
    return text.substr(first, last - first + 1);
}

// Formats an HRESULT as "0x" and eight upper-case hex digits, so E_INVALIDARG prints as
// 0x80070057. Eleven characters with the terminator fit the 16-wide buffer.
std::wstring Hex(HRESULT hr)
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// The swscanf count chooses the form. 3 is a date alone, 6 adds hour and minute, 7 adds seconds. A
// count of 4 or 5 (a separator but an incomplete time) is rejected, and so is any separator other
// than 'T'. Fields not read stay 0, so a date alone means midnight. SystemTimeToVariantTime has
// the last word on whether the fields form a valid time.
bool ParseDate(const std::wstring& word, DATE& date)
{
    SYSTEMTIME time = {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    wchar_t separator = 0;
    const int read = swscanf(word.c_str(), L"%4d-%2d-%2d%lc%2d:%2d:%2d", &year, &month, &day, &separator,
                             &hour, &minute, &second);
    if (read != 3 && read != 6 && read != 7)
        return false;
    if (read > 3 && separator != L'T')
        return false;
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return ::SystemTimeToVariantTime(&time, &date) != FALSE;
}

bool ParseInteger(const std::wstring& word, long& number)
{
    // The empty check is needed because wcstol on "" leaves end at the terminator and would report
    // success with 0.
    if (word.empty())
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    number = std::wcstol(word.c_str(), &end, 10);
    // The whole word must be decimal digits with an optional sign: "12abc" stops early and is
    // rejected. Values outside long's range set ERANGE and are rejected as well.
    return end && *end == 0 && errno == 0;
}

long RecipientType(const std::wstring& word)
{
    // Only "optional" and "resource" (in any case) are recognised. Every other word, including a
    // misspelling, means a required recipient.
    const std::wstring type = Lower(word);
    if (type == L"optional")
        return olOptional;
    if (type == L"resource")
        return olResource;
    return olRequired;
}

// A text file of UTF-8 (with or without its mark) or UTF-16LE after FF FE.
bool ReadScriptFile(const std::wstring& path, std::wstring& text)
{
    CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // Reads in 4096-byte chunks until ReadFile reports zero bytes (end of file) or fails; whatever
    // was read so far is kept.
    while (::ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read)
        bytes.append(buffer, read);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
    {
        // The byte count after the FF FE mark is halved, so an odd trailing byte is dropped.
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return true;
    }
    // A UTF-8 byte order mark is skipped when present. If decoding fails, the text is emptied and
    // the script simply has no lines. Only a file that cannot be opened returns false.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (!WidenText(CP_UTF8, bytes.data() + start, static_cast<int>(bytes.size() - start), text))
        text.clear();
    return true;
}
} // namespace

CScriptRunner::CScriptRunner(CSimHost& host, CSimAddinHost* addin, std::wostream& out)
    : m_host(host), m_addin(addin), m_out(out)
{
}

// Returns -1 when the file cannot be read, otherwise the failure count from Run.
int CScriptRunner::RunFile(const std::wstring& path)
{
    CAutoFunTrace trace(L"CScriptRunner::RunFile");
    std::wstring text;
    if (!ReadScriptFile(path, text))
        return -1;
    return Run(text);
}

// Each non-blank line that does not start with '#' is one command. A leading '!' means the command
// is expected to fail. Output for a line comes in a fixed order: the echoed line, the host's
// journal entries marked "|", then the messages queued in m_pending, then the failing HRESULT. A
// line is counted when its outcome differs from the expectation: "!set a Subject x" that succeeds
// prints "expected to fail" and adds one.
int CScriptRunner::Run(const std::wstring& script)
{
    CAutoFunTrace trace(L"CScriptRunner::Run");
    int failures = 0;
    std::wistringstream lines(script);
    std::wstring line;
    while (std::getline(lines, line))
    {
        line = Trim(line);
        if (line.empty() || line[0] == L'#')
            continue;
        const bool expectFailure = line[0] == L'!';
        const std::wstring command = expectFailure ? Trim(line.substr(1)) : line;
        m_out << L"> " << line << L"\n";
        // Cleared per line so queued messages belong only to the command that produced them.
        m_pending.clear();
        // Starts as a failure so that a line holding only "!" counts as an expected failure.
        HRESULT hr = E_INVALIDARG;
        const Words words = Split(command);
        if (words.empty())
            m_pending.push_back(L"error: nothing to do");
        else
            hr = AtlGuardedCall([&] { return Execute(words); });
        for (const std::wstring& entry : m_host.TakeJournal())
            m_out << L"  | " << entry << L"\n";
        for (const std::wstring& entry : m_pending)
            m_out << L"  " << entry << L"\n";
        if (FAILED(hr))
            m_out << L"  failed " << Hex(hr) << L"\n";
        if (FAILED(hr) != expectFailure)
        {
            ++failures;
            m_out << L"  !! " << (expectFailure ? L"expected to fail" : L"unexpected failure") << L"\n";
        }
    }
    m_out << failures << L" failed\n";
    m_out.flush();
    return failures;
}

CSimObject* CScriptRunner::Find(const std::wstring& name) const
{
    // The lookup is exact-case, unlike verbs and folder names.
    const auto found = m_names.find(name);
    return found == m_names.end() ? nullptr : found->second;
}

std::vector<ScriptWord> CScriptRunner::Split(const std::wstring& line)
{
    std::vector<ScriptWord> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && std::iswspace(line[i]))
            ++i;
        if (i >= line.size())
            break;
        ScriptWord word;
        if (line[i] == L'"')
        {
            word.quoted = true;
            for (++i; i < line.size() && line[i] != L'"'; ++i)
            {
                if (line[i] == L'\\' && i + 1 < line.size())
                {
                    const wchar_t next = line[++i];
                    word.text += next == L'n' ? L'\n' : next == L't' ? L'\t' : next;
                }
                else
                    word.text += line[i];
            }
            // Steps over the closing quote, or past the end when the quote was unterminated; the
            // outer loop then stops.
            ++i;
        }
        else
        {
            while (i < line.size() && !std::iswspace(line[i]))
                word.text += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

// The order of tests decides the type. A quoted word is always text, so "12" in quotes stays a
// string. Only lowercase true/false become booleans. Whole decimal numbers become VT_I4 before
// dates are tried. Anything else falls back to text.
CComVariant CScriptRunner::ParseValue(const ScriptWord& word)
{
    if (word.quoted)
        return CComVariant(word.text.c_str());
    if (word.text == L"true" || word.text == L"false")
        return CComVariant(word.text == L"true");
    long number = 0;
    if (ParseInteger(word.text, number))
        return CComVariant(number);
    DATE date = 0;
    if (ParseDate(word.text, date))
        return DateValue(date);
    return CComVariant(word.text.c_str());
}

// Produces the shapes ParseValue reads, which lets expect compare formatted text on both sides.
std::wstring CScriptRunner::FormatValue(const VARIANT& value)
{
    switch (V_VT(&value))
    {
    case VT_EMPTY:
        return L"(empty)";
    case VT_NULL:
        return L"(null)";
    case VT_BOOL:
        return V_BOOL(&value) ? L"true" : L"false";
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return V_UNKNOWN(&value) ? L"(object)" : L"(nothing)";
    case VT_DATE: {
        SYSTEMTIME time = {};
        ::VariantTimeToSystemTime(V_DATE(&value), &time);
        wchar_t text[32];
        // Seconds are printed only when non-zero, so a value set from a date alone prints with
        // T00:00 appended.
        if (time.wSecond)
            swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02u", time.wYear, time.wMonth, time.wDay,
                     time.wHour, time.wMinute, time.wSecond);
        else
            swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                     time.wMinute);
        return text;
    }
    default: {
        std::wstring text;
        // Every other type goes through the same text conversion handlers use, and "(?)" is shown
        // when that conversion fails.
        return SUCCEEDED(CDispCallArgs::ToText(value, text)) ? text : L"(?)";
    }
    }
}

// Messages are queued and written by Run after the line's journal entries, not immediately.
void CScriptRunner::Print(const std::wstring& text)
{
    m_pending.push_back(text);
}

// Returns hr so that callers can write "return Fail(...)" and report in one step.
HRESULT CScriptRunner::Fail(HRESULT hr, const std::wstring& text)
{
    Print(L"error: " + text);
    return hr;
}

HRESULT CScriptRunner::Execute(const Words& words)
{
    // words is never empty here because Run checks that first, and a word produced by Split always
    // has at least one character.
    const std::wstring verb = Lower(words[0].text);
    if (verb == L"new")
    {
        if (words.size() != 3)
            return Fail(E_INVALIDARG, L"new appointment|mail <name>");
        CSimItem* item = nullptr;
        if (Lower(words[1].text) == L"appointment")
            item = m_host.CreateAppointment();
        else if (Lower(words[1].text) == L"mail")
            item = m_host.CreateMail();
        else
            return Fail(E_INVALIDARG, L"no such kind of item: " + words[1].text);
        // The script name becomes both the item's label and its name in the runner's table.
        item->SetLabel(words[2].text);
        Define(words[2].text, item);
        return S_OK;
    }
    if (verb == L"press" || verb == L"visible" || verb == L"ribbon")
        return ExecuteWindowCommand(verb, words);
    if (verb == L"explorer")
        return ExecuteExplorerCommand(words);
    if (verb == L"switch" || verb == L"select")
    {
        HRESULT hr = S_OK;
        // "explorer" names the active explorer; any other word must be a name defined by "explorer
        // open".
        CSimExplorer* explorer = words.size() >= 2 ? Explorer(words[1].text, hr) : nullptr;
        if (!explorer)
            return Fail(E_INVALIDARG, L"no such explorer");
        if (verb == L"switch")
        {
            CSimFolder* folder = words.size() == 3 ? FolderNamed(words[2].text) : nullptr;
            return folder ? explorer->SwitchFolder(folder)
                          : Fail(E_INVALIDARG, L"switch <explorer> <folder>");
        }
        // Every word after the explorer must name an item. With none, an empty selection is
        // passed. Item has already printed the error for a bad name.
        std::vector<CSimItem*> items;
        for (size_t i = 2; i < words.size(); ++i)
        {
            CSimItem* item = Item(words[i].text, hr);
            if (!item)
                return hr;
            items.push_back(item);
        }
        return explorer->Select(items);
    }
    if (verb == L"slot" || verb == L"now")
    {
        DATE first = 0;
        DATE second = 0;
        if (words.size() < 2 || !ParseDate(words[1].text, first))
            return Fail(E_INVALIDARG, L"a date is YYYY-MM-DD[THH:MM[:SS]]");
        // "now" looks only at its first date and ignores any further words; "slot" needs exactly a
        // start and an end.
        if (verb == L"now")
        {
            m_host.SetNow(first);
            return S_OK;
        }
        if (words.size() != 3 || !ParseDate(words[2].text, second))
            return Fail(E_INVALIDARG, L"slot <start> <end>");
        m_host.Calendar()->View()->SetSelectedSlot(first, second);
        return S_OK;
    }
    if (verb == L"wait")
    {
        long ms = 0;
        // A negative count is rejected before the cast, where it would otherwise become a huge
        // DWORD. The pump runs with a condition that is never met.
        if (words.size() != 2 || !ParseInteger(words[1].text, ms) || ms < 0)
            return Fail(E_INVALIDARG, L"wait <milliseconds>");
        testing_support::PumpUntil([] { return false; }, static_cast<DWORD>(ms));
        return S_OK;
    }
    return ExecuteItemCommand(verb, words);
}

HRESULT CScriptRunner::ExecuteItemCommand(const std::wstring& verb, const Words& words)
{
    // Any verb not handled above reaches here, so a lone unknown word is reported as an unknown
    // command or a missing name.
    if (words.size() < 2)
        return Fail(E_INVALIDARG, L"unknown command or missing name: " + words[0].text);
    const std::wstring& name = words[1].text;
    HRESULT hr = S_OK;
    if (verb == L"set" || verb == L"get" || verb == L"expect" || verb == L"call")
    {
        // A name defined in the script is tried first. Otherwise the name is resolved as a window
        // (a shown item's inspector or an explorer), which may print its own error before the "no
        // such object" one.
        CSimObject* object = Find(name);
        if (!object)
            object = Window(name, hr);
        if (!object)
            return Fail(E_INVALIDARG, L"no such object: " + name);
        if (words.size() < 3)
            return Fail(E_INVALIDARG, verb + L" <name> <member> ...");
        const std::wstring& member = words[2].text;
        if (verb == L"set")
        {
            if (words.size() != 4)
                return Fail(E_INVALIDARG, L"set <name> <property> <value>");
            return object->Write(member.c_str(), ParseValue(words[3]));
        }
        CComVariant value;
        if (verb == L"call")
        {
            std::vector<CComVariant> args;
            for (size_t i = 3; i < words.size(); ++i)
                args.push_back(ParseValue(words[i]));
            // Method and property-get flags are passed together, so "call" can read an indexed
            // property as well as invoke a method. Arguments are parsed the same way as set
            // values.
            hr = DispInvokeName(object->GetDispatch(), member.c_str(), DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                args.empty() ? nullptr : args.data(), static_cast<UINT>(args.size()), &value);
        }
        else
            hr = DispGetPath(object->GetDispatch(), member.c_str(), &value);
        if (FAILED(hr))
            return hr;
        // The value is printed before the comparison, so a failing expect still shows what was
        // read.
        const std::wstring text = FormatValue(value);
        Print(name + L"." + member + L" = " + text);
        if (verb != L"expect")
            return S_OK;
        if (words.size() != 4)
            return Fail(E_INVALIDARG, L"expect <name> <property> <value>");
        // Both sides go through ParseValue and FormatValue, so an unquoted 5 and a quoted "5" both
        // compare as the text 5.
        const std::wstring wanted = FormatValue(ParseValue(words[3]));
        return text == wanted ? S_OK : Fail(E_FAIL, L"expected " + wanted);
    }

    // The remaining verbs need a script name that refers to an item; explorers and unknown names
    // fail here.
    CSimItem* item = Item(name, hr);
    if (!item)
        return hr;
    if (verb == L"display")
        return item->Display();
    if (verb == L"save")
        return item->Save();
    if (verb == L"send")
        return item->Send();
    if (verb == L"delete")
        return item->Delete();
    if (verb == L"dump")
        return Dump(item, name);
    if (verb == L"close")
    {
        // Without a third word the item is closed with saving. "discard" and "prompt" choose the
        // other modes, and any other word also saves.
        const std::wstring mode = words.size() > 2 ? Lower(words[2].text) : L"save";
        return item->Close(mode == L"discard" ? olDiscard : mode == L"prompt" ? olPromptForSave : olSave);
    }
    if (verb == L"move")
    {
        CSimFolder* folder = words.size() == 3 ? FolderNamed(words[2].text) : nullptr;
        return folder ? item->Move(folder) : Fail(E_INVALIDARG, L"move <name> <folder>");
    }
    if (verb == L"reminder")
        return m_host.Application()->FireReminder(item);
    if (verb == L"recipient")
    {
        if (words.size() < 3)
            return Fail(E_INVALIDARG, L"recipient <name> <display name> [address] [type] [smtp|ex]");
        // Optional words fill from the left: address (empty by default), recipient type (required
        // by default), and the final word, passed as written with SMTP as the default.
        item->AddRecipient(words[2].text, words.size() > 3 ? words[3].text : std::wstring(),
                           words.size() > 4 ? RecipientType(words[4].text) : olRequired,
                           words.size() > 5 ? words[5].text : L"SMTP");
        return S_OK;
    }
    if (verb == L"userprop")
    {
        if (words.size() != 4)
            return Fail(E_INVALIDARG, L"userprop <name> <property> <value>");
        item->UserProperties()->Set(words[2].text, ParseValue(words[3]));
        return S_OK;
    }
    if (verb == L"attach")
    {
        long position = 0;
        // The position defaults to 0, and a fourth word that is not an integer rejects the
        // command.
        if (words.size() < 3 || (words.size() > 3 && !ParseInteger(words[3].text, position)))
            return Fail(E_INVALIDARG, L"attach <name> <file> [position]");
        item->Attachments()->Add(words[2].text, position, std::wstring());
        return S_OK;
    }
    return Fail(E_INVALIDARG, L"unknown command: " + words[0].text);
}

HRESULT CScriptRunner::ExecuteWindowCommand(const std::wstring& verb, const Words& words)
{
    if (!m_addin || !m_addin->Addin())
        return Fail(E_UNEXPECTED, L"no add-in is loaded");
    HRESULT hr = S_OK;
    CSimObject* window = words.size() >= 2 ? Window(words[1].text, hr) : nullptr;
    // Window sets a failing hr for an item that is not shown or an explorer that is not found. hr
    // stays S_OK only when no window word was given, which is the one case that prints the usage
    // text.
    if (!window)
        return FAILED(hr) ? hr : Fail(E_INVALIDARG, verb + L" <window> ...");
    if (verb == L"ribbon")
    {
        const std::wstring ribbonId = CSimAddinHost::RibbonIdOf(window);
        hr = m_addin->EnsureRibbon(ribbonId);
        if (FAILED(hr))
            return hr;
        // Only controls with an onAction or getVisible callback are listed. A failing visibility
        // query is printed for that control and does not fail the command.
        for (const RibbonControlInfo& control : m_addin->RibbonXml(ribbonId)->controls)
        {
            if (control.onAction.empty() && control.getVisible.empty())
                continue;
            bool visible = false;
            const HRESULT shown = m_addin->GetVisible(window, control.id, visible);
            Print(control.id + L": " +
                  (FAILED(shown) ? L"failed " + Hex(shown)
                   : visible     ? L"visible"
                                 : L"hidden"));
        }
        return S_OK;
    }
    if (words.size() != 3)
        return Fail(E_INVALIDARG, verb + L" <window> <control id>");
    if (verb == L"press")
        return m_addin->PressButton(window, words[2].text);
    bool visible = false;
    hr = m_addin->GetVisible(window, words[2].text, visible);
    if (SUCCEEDED(hr))
        Print(words[2].text + L": " + (visible ? L"visible" : L"hidden"));
    return hr;
}

HRESULT CScriptRunner::ExecuteExplorerCommand(const Words& words)
{
    // The action is matched case-insensitively; a missing action falls through to the usage
    // message.
    const std::wstring action = words.size() > 1 ? Lower(words[1].text) : std::wstring();
    if (action == L"open")
    {
        // With no folder word the explorer opens on the calendar. An unrecognised folder name
        // fails rather than falling back to the calendar.
        CSimFolder* folder = words.size() > 2 ? FolderNamed(words[2].text) : m_host.Calendar();
        if (!folder)
            return Fail(E_INVALIDARG, L"explorer open <folder> [name]");
        CSimExplorer* explorer =
            m_host.OpenExplorer(folder, words.size() > 3 ? words[3].text : std::wstring());
        if (words.size() > 3)
            Define(words[3].text, explorer);
        return S_OK;
    }
    if (action == L"close")
    {
        HRESULT hr = S_OK;
        // With no name, the active explorer is closed.
        CSimExplorer* explorer = Explorer(words.size() > 2 ? words[2].text : L"explorer", hr);
        return explorer ? explorer->Close() : Fail(E_INVALIDARG, L"no such explorer");
    }
    return Fail(E_INVALIDARG, L"explorer open|close ...");
}

HRESULT CScriptRunner::Dump(CSimItem* item, const std::wstring& name)
{
    // Members are read by name through dispatch. A member whose get fails on this kind of item is
    // skipped without a message, so one list serves both appointments and mail.
    static const wchar_t* const kMembers[] = {L"Subject",  L"Location",      L"Start",     L"End",
                                              L"Duration", L"MeetingStatus", L"Organizer", L"RecurrenceState",
                                              L"EntryID",  L"Saved",         L"Sent",      L"Body"};
    for (const wchar_t* member : kMembers)
    {
        CComVariant value;
        if (SUCCEEDED(DispGetProperty(item->GetDispatch(), member, &value)))
            Print(name + L"." + member + L" = " + FormatValue(value));
    }
    for (CSimObject* recipient : item->Recipients()->Elements())
        Print(name + L" recipient " + recipient->ReadText(L"Name") + L" <" + recipient->ReadText(L"Address") +
              L"> type " + std::to_wstring(recipient->ReadLong(L"Type")));
    for (CSimObject* property : item->UserProperties()->Elements())
        Print(name + L" userprop " + property->ReadText(L"Name") + L" = " +
              FormatValue(property->Read(L"Value")));
    for (const auto& named : item->MapiMessage()->NamedTexts())
        Print(name + L" named " + named.first + L" = " + FormatValue(CComVariant(named.second.c_str())));
    for (CSimObject* attachment : item->Attachments()->Elements())
        Print(name + L" attachment " + attachment->ReadText(L"FileName") + L" at " +
              std::to_wstring(attachment->ReadLong(L"Position")));
    // The last line reports whether an inspector is shown and the folder's label, or "none" when
    // the item has no folder.
    Print(name + L" window " + (item->ShownInspector() ? L"open" : L"closed") + L", folder " +
          (item->Folder() ? item->Folder()->Label() : std::wstring(L"none")));
    return S_OK;
}

CSimItem* CScriptRunner::Item(const std::wstring& name, HRESULT& hr)
{
    // dynamic_cast makes a name bound to an explorer fail here just like an unknown name. Both
    // print the error and give E_INVALIDARG.
    CSimItem* item = dynamic_cast<CSimItem*>(Find(name));
    hr = item ? S_OK : E_INVALIDARG;
    if (!item)
        Print(L"error: no such item: " + name);
    return item;
}

CSimObject* CScriptRunner::Window(const std::wstring& name, HRESULT& hr)
{
    hr = S_OK;
    CSimObject* object = Find(name);
    // An item stands for its inspector only while it is shown; otherwise the result is E_FAIL with
    // a message. Names that are not items are resolved as explorers, which prints nothing.
    if (auto* item = dynamic_cast<CSimItem*>(object))
    {
        if (item->ShownInspector())
            return item->ShownInspector();
        hr = E_FAIL;
        Print(L"error: " + name + L" is not shown");
        return nullptr;
    }
    return Explorer(name, hr);
}

CSimExplorer* CScriptRunner::Explorer(const std::wstring& name, HRESULT& hr) const
{
    // The word "explorer" in any case always means the active explorer, even if a script defined
    // an object with that name. When there is no active explorer the result is E_INVALIDARG.
    CSimExplorer* explorer =
        Lower(name) == L"explorer" ? m_host.ActiveExplorer() : dynamic_cast<CSimExplorer*>(Find(name));
    hr = explorer ? S_OK : E_INVALIDARG;
    return explorer;
}

CSimFolder* CScriptRunner::FolderNamed(const std::wstring& name) const
{
    // The six folder words are matched case-insensitively and map to the host's default folders;
    // any other word gives null.
    static const std::pair<const wchar_t*, long> kFolders[] = {
        {L"calendar", olFolderCalendar}, {L"deleted", olFolderDeletedItems}, {L"inbox", olFolderInbox},
        {L"drafts", olFolderDrafts},     {L"sent", olFolderSentMail},        {L"outbox", olFolderOutbox}};
    for (const auto& folder : kFolders)
        if (Lower(name) == folder.first)
            return m_host.Folder(folder.second);
    return nullptr;
}

} // namespace simhost
