/*
 * Keeps one assignment of replies to requests and answers questions about every possible
 * assignment by trying alternative ones. Each query copies the current assignment and tries an
 * alternative on the copy through Place, an augmenting-path search. Add keeps the copy only when
 * the new reply could be placed, so the stored assignment always covers every added reply.
 */
#include "scheduler/ReplyMatching.h"

CReplyMatching::CReplyMatching(size_t requestCount) : m_replyOf(requestCount, kNone) {}

bool CReplyMatching::Add(const std::vector<size_t>& requests)
{
    m_requestsOf.push_back(requests);
    // Working on a copy lets a failed placement leave both stored maps unchanged.
    Assignment assignment{m_ownerOf, m_replyOf};
    assignment.ownerOf.push_back(kNone);
    std::vector<bool> seen(m_replyOf.size(), false);
    if (!Place(assignment, m_requestsOf.size() - 1, kNone, seen))
    {
        m_requestsOf.pop_back();
        return false;
    }
    m_ownerOf.swap(assignment.ownerOf);
    m_replyOf.swap(assignment.replyOf);
    return true;
}

std::vector<size_t> CReplyMatching::PossibleOwners(size_t reply) const
{
    std::vector<size_t> owners;
    for (size_t request : m_requestsOf[reply])
    {
        if (request == m_ownerOf[reply])
        {
            owners.push_back(request);
            continue;
        }
        // The reply takes the request; the reply that had it finds another, the reply's own old one
        // included.
        Assignment assignment{m_ownerOf, m_replyOf};
        // Freeing the reply's current request lets the displaced reply take it back.
        assignment.replyOf[m_ownerOf[reply]] = kNone;
        const size_t displaced = assignment.replyOf[request];
        assignment.ownerOf[reply] = request;
        assignment.replyOf[request] = reply;
        std::vector<bool> seen(m_replyOf.size(), false);
        // A free request needs no re-placement; otherwise the displaced reply must find a request
        // other than this one.
        if (displaced == kNone || Place(assignment, displaced, request, seen))
            owners.push_back(request);
    }
    return owners;
}

bool CReplyMatching::CanGoWithout(size_t request) const
{
    const size_t reply = m_replyOf[request];
    if (reply == kNone)
        return true;
    Assignment assignment{m_ownerOf, m_replyOf};
    assignment.replyOf[request] = kNone;
    assignment.ownerOf[reply] = kNone;
    std::vector<bool> seen(m_replyOf.size(), false);
    return Place(assignment, reply, request, seen);
}

bool CReplyMatching::Place(Assignment& assignment, size_t reply, size_t excluded, std::vector<bool>& seen) const
{
    for (size_t request : m_requestsOf[reply])
    {
        if (request == excluded || seen[request])
            continue;
        seen[request] = true;
        const size_t holder = assignment.replyOf[request];
        // Place writes only on success, so a failed branch leaves the assignment as it was.
        if (holder != kNone && !Place(assignment, holder, excluded, seen))
            continue;
        assignment.ownerOf[reply] = request;
        assignment.replyOf[request] = reply;
        return true;
    }
    return false;
}
