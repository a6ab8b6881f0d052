#include "uitoolkit/core/Delegate.h"

namespace UiKit
{

CEventSource::~CEventSource()
{
    m_liveness.MarkGone();
    for (int i = 0; i < m_aDelegates.GetSize(); ++i)
        delete static_cast<CDelegateBase*>(m_aDelegates[i]);
    for (int i = 0; i < m_aRetired.GetSize(); ++i)
        delete static_cast<CDelegateBase*>(m_aRetired[i]);
}

CEventSource::operator bool() const noexcept
{
    return GetCount() > 0;
}

int CEventSource::GetCount() const noexcept
{
    int count = 0;
    for (int i = 0; i < m_aDelegates.GetSize(); ++i)
        if (m_aDelegates[i])
            ++count;
    return count;
}

void CEventSource::operator+=(const CDelegateBase& d)
{
    for (int i = 0; i < m_aDelegates.GetSize(); ++i)
    {
        auto* existing = static_cast<CDelegateBase*>(m_aDelegates[i]);
        if (existing && existing->Equals(d))
            return;
    }
    CDelegateBase* copy = d.Copy();
    if (copy && !m_aDelegates.Add(copy))
        delete copy;
}

void CEventSource::operator-=(const CDelegateBase& d)
{
    for (int i = 0; i < m_aDelegates.GetSize(); ++i)
    {
        auto* existing = static_cast<CDelegateBase*>(m_aDelegates[i]);
        if (!existing || !existing->Equals(d))
            continue;
        // Unlinked before it is destroyed. While raising, the slot stays (null) so that indices hold, and
        // the delegate, which may be the one running, is destroyed when the raise ends.
        if (m_nRaising > 0)
        {
            m_aDelegates.SetAt(i, nullptr);
            if (!m_aRetired.Add(existing))
                delete existing;
            return;
        }
        m_aDelegates.Remove(i);
        delete existing;
        return;
    }
}

bool CEventSource::operator()(void* param)
{
    // Most sources are empty: no token is taken for them.
    if (m_aDelegates.IsEmpty())
        return true;
    const CAliveToken alive = m_liveness.Token();
    ++m_nRaising;
    bool result = true;
    for (int i = 0; i < m_aDelegates.GetSize(); ++i)
    {
        auto* delegate = static_cast<CDelegateBase*>(m_aDelegates[i]);
        if (!delegate)
            continue;
        const bool answer = (*delegate)(param);
        if (!alive.IsAlive())
            return answer;
        if (!answer)
        {
            result = false;
            break;
        }
    }
    if (--m_nRaising == 0)
        Compact();
    return result;
}

void CEventSource::Compact() noexcept
{
    for (int i = m_aDelegates.GetSize() - 1; i >= 0; --i)
        if (!m_aDelegates[i])
            m_aDelegates.Remove(i);
    // Most raises retire nothing: a source raised for every row of a scrolled list stays cheap.
    if (m_aRetired.IsEmpty())
        return;
    for (int i = 0; i < m_aRetired.GetSize(); ++i)
        delete static_cast<CDelegateBase*>(m_aRetired[i]);
    m_aRetired.Empty();
}

} // namespace UiKit
