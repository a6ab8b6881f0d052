#pragma once

#include "support/MyString.h"

// One person offered or chosen as an alternative host; the e-mail identifies the person.
struct BuddyInfo
{
    CMyString displayName;
    CMyString email;
};
