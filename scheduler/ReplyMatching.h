#pragma once

// Which request each waiting reply can be the reply of, given only that every reply is the reply of one
// request it could answer and that no request has two replies: the reasoning the reply router decides
// by, on numbers alone (replies and requests as indexes).
//
//     CReplyMatching matching(requestCount);
//     if (!matching.Add({0, 2}))          // reply 0 could answer requests 0 and 2
//         ...no request is left for it: the replies added so far take every one it could answer
//     matching.PossibleOwners(0);         // the requests reply 0 answers in some assignment of them all
//     matching.CanGoWithout(2);           // some assignment leaves request 2 without a reply
//
// An assignment gives every added reply one of its requests, no request two. What holds in every
// assignment holds of the client's replies, since the client's own assignment is one of them.

#include <cstddef>
#include <vector>

class CReplyMatching
{
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    explicit CReplyMatching(size_t requestCount);

    // Adds a reply that could answer the requests (indexes below the count); false, and the reply is not
    // added, when no assignment gives it one with the replies added before.
    bool Add(const std::vector<size_t>& requests);

    size_t ReplyCount() const { return m_requestsOf.size(); }
    // The requests the reply answers in some assignment of every reply, in the order it was added with.
    std::vector<size_t> PossibleOwners(size_t reply) const;
    // Whether some assignment of every reply leaves the request without one.
    bool CanGoWithout(size_t request) const;
    // The request the reply answers in one assignment of every reply (the same one for every reply).
    size_t OwnerInOneAssignment(size_t reply) const { return m_ownerOf[reply]; }

private:
    struct Assignment
    {
        std::vector<size_t> ownerOf; // reply -> request
        std::vector<size_t> replyOf; // request -> reply, or kNone
    };
    // Finds reply a request, moving others along (never onto excluded); false when there is none.
    bool Place(Assignment& assignment, size_t reply, size_t excluded, std::vector<bool>& seen) const;

    std::vector<std::vector<size_t>> m_requestsOf;
    std::vector<size_t> m_ownerOf;
    std::vector<size_t> m_replyOf;
};
