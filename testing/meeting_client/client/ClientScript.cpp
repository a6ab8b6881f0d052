#include "testing/meeting_client/client/ClientScript.h"

#include "support/Log.h"
#include "support/MeetingClient.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace
{

bool ReadWholeFile(const std::wstring& path, std::string& text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path.c_str(), L"rb"), &fclose);
    if (!file)
        return false;
    char buffer[4096];
    size_t read = 0;
    // A read error also ends this loop, and the function still returns true with whatever was read
    // so far.
    while ((read = fread(buffer, 1, sizeof(buffer), file.get())) > 0)
        text.append(buffer, read);
    return true;
}

} // namespace

std::string JsonText(const Json::Value& value)
{
    if (value.isString())
        return value.asString();
    // Integers keep their full range: values that fit go through Int64, and larger unsigned ones
    // through UInt64.
    if (value.isIntegral())
        return value.isInt64() ? std::to_string(value.asInt64()) : std::to_string(value.asUInt64());
    // A fractional number is truncated, so 12.7 gives "12".
    if (value.isNumeric())
        return std::to_string(static_cast<long long>(value.asDouble()));
    return std::string();
}

Json::Value ParseJsonText(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::istringstream stream(text);
    std::string error;
    if (!Json::parseFromStream(builder, stream, &value, &error))
        return Json::Value();
    return value;
}

std::wstring WidenUtf8(const std::string& text)
{
    std::wstring wide;
    Utf8ToWide(text.c_str(), wide);
    return wide;
}

std::string NarrowToUtf8(const std::wstring& text)
{
    std::string utf8;
    WideToUtf8(text.c_str(), utf8);
    return utf8;
}

bool CClientScript::Load(const std::wstring& path, std::string& error)
{
    CAutoFunTrace trace("CClientScript::Load");
    // An empty path counts as success with an empty script: no rules, and the built-in field
    // values as defaults.
    if (path.empty())
        return true;
    std::string text;
    if (!ReadWholeFile(path, text))
    {
        error = "cannot read the script";
        return false;
    }
    Json::CharReaderBuilder builder;
    std::istringstream stream(text);
    // A file that parses but is not an object also fails. In that case error can still be empty,
    // which is why the message below is set.
    if (!Json::parseFromStream(builder, stream, &m_root, &error) || !m_root.isObject())
    {
        if (error.empty())
            error = "the script is not a JSON object";
        // Resets the root so that Root and LogPath see an empty object rather than a partly parsed
        // value.
        m_root = Json::Value(Json::objectValue);
        return false;
    }
    m_defaults = ParseRule(m_root["defaults"], ClientRule());
    // A missing "rules" member iterates as nothing. An entry that is not an object becomes a plain
    // copy of the defaults.
    for (const Json::Value& rule : m_root["rules"])
        m_rules.push_back(ParseRule(rule, m_defaults));
    return true;
}

ClientRule CClientScript::ParseRule(const Json::Value& value, const ClientRule& defaults)
{
    ClientRule rule = defaults;
    if (!value.isObject())
        return rule;
    // Each get falls back to the field's current value, so a member that is absent keeps what the
    // rule inherited from the defaults.
    rule.kind = value.get("kind", rule.kind).asInt();
    if (value.isMember("op"))
        rule.op = JsonText(value["op"]);
    if (value.isMember("key"))
        rule.key = JsonText(value["key"]);
    rule.times = value.get("times", rule.times).asInt();
    if (value.isMember("reply"))
    {
        const Json::Value& reply = value["reply"];
        // A reply object makes the rule reply literally. Its own members fall back to fixed values
        // rather than to the defaults rule, so a missing "terminator" gives true.
        rule.literalReply = true;
        rule.replyId = reply.get("id", 0).asInt();
        rule.replyText = reply.get("text", "").asString();
        rule.terminator = reply.get("terminator", true).asBool();
    }
    rule.noReply = value.get("noReply", rule.noReply).asBool();
    // Any "when" other than "immediate" clears the flag.
    if (value.isMember("when"))
        rule.immediate = value["when"].asString() == "immediate";
    rule.hold = value.get("hold", rule.hold).asBool();
    rule.keep = value.get("keep", rule.keep).asBool();
    rule.delayMs = value.get("delayMs", static_cast<Json::UInt>(rule.delayMs)).asUInt();
    rule.hangMs = value.get("hangMs", static_cast<Json::UInt>(rule.hangMs)).asUInt();
    // LRESULT is pointer sized, so the answer is read through Int64.
    rule.answer = static_cast<LRESULT>(value.get("answer", static_cast<Json::Int64>(rule.answer)).asInt64());
    rule.replyFrom = value.get("replyFrom", rule.replyFrom).asString();
    rule.close = value.get("close", rule.close).asBool();
    return rule;
}

bool CClientScript::Matches(const ClientRule& rule, int kind, const std::string& op, const std::string& key)
{
    // A used-up rule, with times 0, never matches. A times of -1 never reaches 0, because Match
    // only counts down positive values.
    if (rule.times == 0)
        return false;
    // A negative kind matches every kind.
    if (rule.kind >= 0 && rule.kind != kind)
        return false;
    if (!rule.op.empty() && rule.op != op)
        return false;
    return rule.key.empty() || rule.key == key;
}

ClientRule CClientScript::Match(int kind, const std::string& op, const std::string& key)
{
    CAutoFunTrace trace("CClientScript::Match");
    for (ClientRule& rule : m_rules)
    {
        if (!Matches(rule, kind, op, key))
            continue;
        if (rule.times > 0)
            --rule.times;
        // The returned copy already shows the reduced count, so a rule with times 1 comes back
        // with times 0.
        return rule;
    }
    // The defaults are returned as they are; their own times value is never checked.
    return m_defaults;
}

std::wstring CClientScript::LogPath() const
{
    // A "log" member wins even when it is empty, and an empty path turns logging off.
    if (m_root.isMember("log"))
        return WidenUtf8(m_root["log"].asString());
    wchar_t buffer[MAX_PATH * 2] = {};
    DWORD length = GetEnvironmentVariableW(L"OV_MEETING_CLIENT_LOG", buffer, MAX_PATH * 2);
    // A value too long for the buffer counts as unset.
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer) : std::wstring();
}
