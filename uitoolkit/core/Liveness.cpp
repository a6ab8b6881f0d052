/*
 * Shares a reference-counted State block among CAliveToken copies; CLiveness holds one token
 * itself, made on the first Token call, and MarkGone clears alive in that block. The block is
 * deleted only when the last token releases it, so tokens outlive the object and keep answering.
 */
#include "uitoolkit/core/Liveness.h"

namespace UiKit
{

CAliveToken::CAliveToken(State* state) noexcept : m_state(state) {}

CAliveToken::CAliveToken(const CAliveToken& other) noexcept : m_state(other.m_state)
{
    if (m_state)
        ++m_state->refs;
}

// The count is raised before the old block is released, so assigning a token to itself never drops
// its block to zero.
CAliveToken& CAliveToken::operator=(const CAliveToken& other) noexcept
{
    if (other.m_state)
        ++other.m_state->refs;
    Release();
    m_state = other.m_state;
    return *this;
}

CAliveToken::~CAliveToken()
{
    Release();
}

void CAliveToken::Release() noexcept
{
    if (m_state && --m_state->refs == 0)
        delete m_state;
    m_state = nullptr;
}

CAliveToken CLiveness::Token() const
{
    // A block made after MarkGone starts out dead, so late tokens answer false too.
    if (!m_self.m_state)
        m_self = CAliveToken(new CAliveToken::State{1, !m_gone});
    return m_self;
}

void CLiveness::MarkGone() noexcept
{
    m_gone = true;
    if (m_self.m_state)
        m_self.m_state->alive = false;
}

} // namespace UiKit
