#pragma once

// One chosen person in the people picker: a button showing the person's name that carries the e-mail.
// Clicking it removes it from its picker (through the manager's delayed cleanup, so the element is not
// freed while its own click is still being handled).
//
//     CBuddySelectBoxElementUI* element = CBuddySelectBoxElementUI::BuildFromLayout(pm, callback);
//     element->SetText(L"Ann Lee");
//     element->SetEmail(L"ann@example.com");
//     box->Add(element);

#include "support/MyString.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/core/DialogBuilder.h"

class CBuddySelectBoxUI;

// The layout (type "XML") of one person element in the resource library.
constexpr unsigned kBuddyElementLayoutId = 500;

class IBuddySelectBoxElementUI
{
public:
    virtual void SetEmail(const CMyString& email) = 0;
    virtual CMyString GetEmail() const = 0;
    virtual void SetOwnerBox(CBuddySelectBoxUI* box) = 0;
    virtual CBuddySelectBoxUI* GetOwnerBox() const = 0;

protected:
    ~IBuddySelectBoxElementUI() = default;
};

// The interface name GetInterface answers with IBuddySelectBoxElementUI.
constexpr wchar_t kBuddyElementInterface[] = L"BuddySelectBoxElement";

class CBuddySelectBoxElementUI : public UiKit::CButtonUI, public IBuddySelectBoxElementUI
{
public:
    CBuddySelectBoxElementUI();
    ~CBuddySelectBoxElementUI() override;

    // An element built from layout 500 with the given builder callback and manager (not added
    // anywhere); null when the layout is missing or its root is no person element.
    static CBuddySelectBoxElementUI* BuildFromLayout(UiKit::CPaintManagerUI* pm,
                                                     UiKit::IDialogBuilderCallback* callback);

    LPVOID GetInterface(LPCWSTR pstrName) override;
    UINT GetControlFlags() const override;
    void DoInit() override;

    // Marks the element as a person the meeting will not take: drawn in the colours of a refusal, the
    // reason its tooltip. Clicking it still removes it.
    void MarkRefused(const CMyString& reason);
    bool IsMarkedRefused() const { return m_refused; }

    void SetEmail(const CMyString& email) override { m_email = email; }
    CMyString GetEmail() const override { return m_email; }
    void SetOwnerBox(CBuddySelectBoxUI* box) override { m_ownerBox = box; }
    CBuddySelectBoxUI* GetOwnerBox() const override { return m_ownerBox; }

private:
    bool OnOwnNotify(void* param);

    CMyString m_email;
    CBuddySelectBoxUI* m_ownerBox = nullptr;
    bool m_subscribed = false;
    bool m_refused = false;
};
