#pragma once

// What the dial-in country picker reports: the finished choice to its owner, a row's check box to
// the picker.

#include "support/MyString.h"

#include <vector>

class ICountrySelectionDoneSink
{
public:
    virtual void OnCountrySelectionDone(const std::vector<CMyString>& selectedCodes, bool includeTollFree) = 0;

protected:
    ~ICountrySelectionDoneSink() = default;
};

class IOnClickCountrySink
{
public:
    virtual void OnClickCountry(const CMyString& code, bool checked) = 0;

protected:
    ~IOnClickCountrySink() = default;
};
