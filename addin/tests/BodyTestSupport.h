// Shared by the body segment tests: an appointment in the simulated host (word processor or plain
// editor), segment texts, identifiers read back, predictable random names and the clipboard.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "addin/appointment/Body.h"
#include "records/JsonText.h"
#include "support/Clipboard.h"
#include "testing/ClipboardHolder.h"
#include "testing/Scratch.h"
#include "testing/host/SimHost.h"

namespace body_tests
{

// A CustMailSeg text; null members are left out, and "markers" when there are none.
inline CMyString Segment(const wchar_t* txt, const wchar_t* html = nullptr,
                         const std::vector<std::wstring>& markers = {})
{
    Json::Value segment(Json::objectValue);
    if (txt)
        segment["txt"] = CMyString(txt).ToUtf8();
    if (html)
        segment["html"] = CMyString(html).ToUtf8();
    for (const std::wstring& marker : markers)
        segment["markers"].append(CMyString(marker.c_str()).ToUtf8());
    return WriteCompactJsonText(segment);
}

inline Json::Value ParseId(const CMyString& id)
{
    Json::Value parsed;
    ParseJson(id, parsed);
    return parsed;
}

inline std::wstring Member(const CMyString& id, const char* name)
{
    const Json::Value parsed = ParseId(id);
    CMyString text;
    if (const Json::Value* member = FindMember(parsed, name))
        ReadString(*member, text);
    return text.GetString();
}

inline std::wstring ClipboardText()
{
    std::wstring text;
    return CClipboardText::Read(text) ? text : L"(unreadable)";
}

// Random names in a known order: the given ones first, then "q00001", "q00002", ...
class CNameSequence
{
public:
    void Prepend(std::initializer_list<const wchar_t*> names)
    {
        for (auto name = std::rbegin(names); name != std::rend(names); ++name)
            m_next.push_front(*name);
    }
    CMyString Next()
    {
        if (!m_next.empty())
        {
            CMyString name = m_next.front().c_str();
            m_next.pop_front();
            return name;
        }
        CMyString name;
        name.Format(L"q%05X", ++m_counter);
        return name;
    }

private:
    std::deque<std::wstring> m_next;
    unsigned m_counter = 0;
};

// One appointment, shown in its window, and the settings the body editors get.
class CBodyFixture : public testing::Test
{
protected:
    explicit CBodyFixture(bool wordEditor = true)
    {
        simhost::SimHostOptions options;
        options.wordEditor = wordEditor;
        options.openExplorer = false;
        m_host = std::make_unique<simhost::CSimHost>(options);
        m_settings.dataFolder = m_folder.Path().c_str();
        m_settings.makeName = [this] { return m_names.Next(); };
    }

    void SetUp() override { ASSERT_TRUE(SUCCEEDED(m_com.Result())); }

    // A new appointment with this body, shown.
    simhost::CSimAppointment* NewItem(const std::wstring& body)
    {
        m_item = m_host->CreateAppointment();
        m_item->Write(L"Body", CComVariant(body.c_str()));
        m_item->Display();
        m_host->TakeJournal();
        return m_item;
    }
    simhost::CSimDocument* Document() { return m_item->GetInspector()->Document(); }
    std::wstring BodyText() { return m_item->ReadText(L"Body"); }
    // The body was written since the journal was last taken.
    bool BodyWritten()
    {
        const std::wstring written = L"PropertyChange " + m_item->Label() + L" Body";
        for (const std::wstring& line : m_host->TakeJournal())
            if (line == written)
                return true;
        return false;
    }
    // Fails the `n`th call (counted from 1) that `counts` picks of the host's objects, once; 0: none.
    // Gives back how many calls it saw.
    using CallFilter = std::function<bool(simhost::CSimObject&, const std::wstring&, WORD)>;
    void FailCall(int n, CallFilter counts)
    {
        m_calls = 0;
        if (n <= 0)
        {
            m_host->SetCallHook(nullptr);
            return;
        }
        m_host->SetCallHook([this, n, counts](simhost::CSimObject& object, const std::wstring& member, WORD flags) {
            if (!counts(object, member, flags))
                return S_OK;
            return ++m_calls == n ? E_FAIL : S_OK;
        });
    }
    int CallsSeen()
    {
        m_host->SetCallHook(nullptr);
        return m_calls;
    }

    CBody MakeBody(bool forcePlaintext = false)
    {
        BodyEditorSettings settings = m_settings;
        settings.forcePlaintext = forcePlaintext;
        return CBody(m_item->GetDispatch(), settings);
    }

    CComInitialize m_com;
    testing_support::CScratchFolder m_folder{L"body"};
    CNameSequence m_names;
    BodyEditorSettings m_settings;
    std::unique_ptr<simhost::CSimHost> m_host;
    simhost::CSimAppointment* m_item = nullptr;
    int m_calls = 0;
};

// The calls a body editor makes into the word processor's document.
inline bool IsDocumentCall(simhost::CSimObject& object, const std::wstring&, WORD)
{
    for (const wchar_t* kind : {L"Document ", L"Range ", L"Bookmark", L"Window", L"Selection ", L"Font ",
                                L"Paragraphs ", L"ListFormat ", L"Characters "})
        if (object.Label().rfind(kind, 0) == 0)
            return true;
    return false;
}

// Writes of the item's plain body.
inline bool IsBodyWrite(simhost::CSimObject& object, const std::wstring& member, WORD flags)
{
    return object.Label().rfind(L"Appointment ", 0) == 0 && member == L"Body" &&
           (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
}

} // namespace body_tests
