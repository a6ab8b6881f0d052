// Host scripts: drive the simulated host (and the add-in loaded into it) line by line and
// print what happens. One command per line; words are separated by blanks; "quoted text"
// may hold blanks and the escapes \" \\ \n \t; '#' starts a comment line. A command
// prefixed with '!' is expected to fail (a cancelled save, a hidden button).
//
//   new appointment A                create an appointment named A (new mail M: a mail message)
//   set A Subject "Weekly review"    late-bound put; values: "text", true/false, integers,
//   set A Start 2024-03-05T10:00     dates as YYYY-MM-DD[THH:MM[:SS]], other words as text
//   get A Location                   print a property (or a path: get A GetInspector.Caption)
//   expect A Location "Room 1"       compare a property's text; a difference fails
//   call A GetRecurrencePattern      late-bound method call with optional arguments
//   recipient A "Bob" bob@x.com [required|optional|resource] [smtp|ex]
//   userprop A ovMeetingKey "123"    set a user property
//   attach A C:\file.txt [position]  add an attachment
//   display A                        show A in an inspector (its window is then called A)
//   save A | send A | delete A | close A [save|discard] | move A <folder>
//   explorer open <folder> [E]       open an explorer window (named E)
//   explorer close [E]               close it (default: the active explorer)
//   switch <E|explorer> <folder>     switch the explorer's folder (calendar, deleted, inbox, ...)
//   select <E|explorer> A B ...      set the explorer's selection
//   slot <start> <end>               the calendar's selected time slot
//   press <A|E|explorer> <id>        press a ribbon button in that window
//   visible <A|E|explorer> <id>      print a control's visibility
//   ribbon <A|E|explorer>            print every control of that window's ribbon and whether it shows
//   reminder A                       fire the application's Reminder for A
//   now <date>                       set the host's clock
//   wait <ms>                        pump window messages for that long (the add-in's timers)
//   dump A                           print the item's state (with its named text properties)
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "testing/host/AddinHost.h"

namespace simhost
{

struct ScriptWord
{
    std::wstring text;
    bool quoted = false;
};

class CScriptRunner
{
public:
    // `addin` may be null: ribbon commands then fail.
    CScriptRunner(CSimHost& host, CSimAddinHost* addin, std::wostream& out);

    // Runs every line (a failing line does not stop the script); returns the number of lines
    // that did not do what they were expected to.
    int Run(const std::wstring& script);
    // The same for a file of UTF-8 or UTF-16 (with its byte-order mark) text; -1 when it
    // cannot be read.
    int RunFile(const std::wstring& path);

    // Objects the script named.
    CSimObject* Find(const std::wstring& name) const;
    void Define(const std::wstring& name, CSimObject* object) { m_names[name] = object; }

    // The words of one line.
    static std::vector<ScriptWord> Split(const std::wstring& line);
    // A script word as a value.
    static CComVariant ParseValue(const ScriptWord& word);
    static std::wstring FormatValue(const VARIANT& value);

private:
    using Words = std::vector<ScriptWord>;
    HRESULT Execute(const Words& words);
    HRESULT ExecuteItemCommand(const std::wstring& verb, const Words& words);
    HRESULT ExecuteWindowCommand(const std::wstring& verb, const Words& words);
    HRESULT ExecuteExplorerCommand(const Words& words);
    // Output of the running command, shown after the journal lines it caused.
    void Print(const std::wstring& text);
    HRESULT Fail(HRESULT hr, const std::wstring& text);
    HRESULT Dump(CSimItem* item, const std::wstring& name);
    CSimItem* Item(const std::wstring& name, HRESULT& hr);
    // An item's shown inspector, a named explorer, or "explorer" (the active one).
    CSimObject* Window(const std::wstring& name, HRESULT& hr);
    CSimExplorer* Explorer(const std::wstring& name, HRESULT& hr) const;
    CSimFolder* FolderNamed(const std::wstring& name) const;

    CSimHost& m_host;
    CSimAddinHost* m_addin;
    std::wostream& m_out;
    std::map<std::wstring, CSimObject*> m_names;
    std::vector<std::wstring> m_pending;
};

} // namespace simhost
