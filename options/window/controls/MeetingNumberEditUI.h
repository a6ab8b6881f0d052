#pragma once

// The meeting-number edit (markup element "MeetingNumberEdit"): an edit whose native window groups the
// digits of a meeting number with "-" as they are typed or pasted (3-4-4 for 11 digits), caps the
// length, and optionally takes a personal link name (letters, digits and dots) instead. Pasting a
// personal meeting link or a join link keeps the part that belongs in the field. Notifications:
// "textchanged", "return" and "win_down_arrow_pressed".

#include "options/window/controls/MeetingNumberText.h"
#include "uitoolkit/controls/NativeEditUI.h"

namespace UiKit
{

class CMeetingNumberEditUI : public CNativeEditUI
{
public:
    CMeetingNumberEditUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    void SetCenter(bool bCenter);
    void SetMeetingNumberFormatString(LPCWSTR pstrFormat);
    void SetSupportVanityUrl(bool bSupport);
    bool GetSupportVanityUrl() const;
    void SetSupportShareCode(bool bSupport);
    bool GetSupportShareCode() const;
    void SetMaxNumberLength(int length);
    void SetDefaultMaxNumberLength(int numberLength, int urlLength);
    int GetDefaultMaxNumLen() const;
    int GetDefaultMaxUrlLen() const;
    bool IsVanityUrl() const;
    // The part of a personal meeting link before the name (host name and "/my/").
    void SetPersonalLinkMarker(LPCWSTR pstrMarker);

    // The text rules and mode of the field (the native window edits through them).
    CMeetingNumberText& Rules();

protected:
    CNativeEditWnd* MakeNativeWindow() override;
    bool ShowsPromptInNativeWindow() const override;

private:
    CMeetingNumberText m_rules;
};

// The native window of CMeetingNumberEditUI: class "MeetingNumberEditWnd", a superclass of "Edit".
class CMeetingNumberEditWnd : public CNativeEditWnd
{
protected:
    LPCWSTR GetWndClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    CMeetingNumberEditUI* Owner() const;
    void Apply(const CMeetingNumberText::Result& result);
    void OnChar(wchar_t ch);
    void OnPaste();
    void OnButtonUp(LPARAM lParam);
    void Selection(int& start, int& end) const;

    bool m_bApplying = false; // our own regrouped text is being set: it does not choose the mode
};

} // namespace UiKit
