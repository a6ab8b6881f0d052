#pragma once

// What the people search popup reports: to the picker's controller (a chosen person, the details of
// a suggested e-mail) and, from one row, to the popup.

#include "scheduler/BuddyInfo.h"

class CBuddySelectBoxUI;

class ISearchResultsWndSink
{
public:
    virtual void OnBuddyChosen(const CMyString& email, CBuddySelectBoxUI* box) = 0;
    // Fills info for the known person with this e-mail; leaves it as it was for an unknown one.
    virtual void GetBuddyInfo(const CMyString& email, BuddyInfo& info) = 0;

protected:
    ~ISearchResultsWndSink() = default;
};

class ISearchedItemSink
{
public:
    virtual void OnSearchedItemChosen(const CMyString& email) = 0;

protected:
    ~ISearchedItemSink() = default;
};
