#pragma once

// A label for longer, wrapping text whose markup may hold links: the last paint records where the links
// were drawn, the cursor becomes a hand over them and clicks are reported as "link" notifications.

#include "uitoolkit/controls/LabelUI.h"

namespace UiKit
{

class CTextUI : public CLabelUI
{
public:
    static constexpr int kMaxLinks = 28;

    CTextUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    UINT GetControlFlags() const override;
    void DoEvent(TEventUI& event) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    int GetLinkItemCount() const;
    const CUiString* GetLinkContent(int index) const;
    // Where link `index` was drawn by the last paint (window pixels), or null.
    const RECT* GetLinkRect(int index) const;

private:
    int LinkAt(POINT pt) const;
    bool HandleLinkEvent(TEventUI& event);

    int m_nLinks = 0;
    RECT m_rcLinks[kMaxLinks] = {};
    CUiString m_sLinks[kMaxLinks];
    int m_nHoverLink = -1;
};

} // namespace UiKit
