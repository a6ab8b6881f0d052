/*
 * Reads the add-in's invitee JSON array into BuddyInfo entries in array order.
 */
#include "scheduler/InviteeList.h"

#include "records/JsonText.h"

std::vector<BuddyInfo> ReadInviteeList(const CMyString& inviteesJson)
{
    std::vector<BuddyInfo> people;
    Json::Value invitees;
    if (inviteesJson.IsEmpty() || !ParseJson(inviteesJson, invitees) || !invitees.isArray())
        return people;
    for (const Json::Value& invitee : invitees)
    {
        const Json::Value* name = FindMember(invitee, "displayName");
        const Json::Value* email = FindMember(invitee, "email");
        BuddyInfo person{name ? ReadText(*name) : CMyString(), email ? ReadText(*email) : CMyString()};
        // An entry with either member missing or empty is skipped, e.g. {"email":"a@b"} alone.
        if (!person.displayName.IsEmpty() && !person.email.IsEmpty())
            people.push_back(person);
    }
    return people;
}
