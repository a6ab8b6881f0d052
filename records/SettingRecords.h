#pragma once

#include <vector>

#include "support/MyString.h"

// Plain records that the profile records fill and the meeting options window reads.

// A user the signed-in user may schedule meetings for.
struct BossInfo
{
    CMyString email;
    CMyString displayName; // the e-mail when the configuration gives none
    CMyString pmi;
};

// Where a user whose account limits meeting durations can upgrade.
struct UpgradeLinkInfo
{
    int isShowUpgradeLink = 0;
    CMyString upgradeLink;
    CMyString contactName;
    CMyString contactEmail;
};

struct TrackingFieldInfo
{
    CMyString id;
    CMyString trackingField; // the label
    CMyString trackingValue; // the offered values joined by "^^^"
    CMyString mtValue;       // the value chosen for the meeting
    bool required = false;
};

struct DialinCountryInfo
{
    CMyString hash;
    int includedTollfree = 0;
    std::vector<CMyString> selectedCountries;
    std::vector<CMyString> allCountries;
};
