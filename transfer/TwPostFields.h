// Form parameters of a POST job, sent as "name=value&..." in name order.
#pragma once

#include <wx/string.h>

#include <map>
#include <string>

class TwPostField {
public:
    TwPostField() = default;
    TwPostField(const wxString& name, const wxString& value);
    TwPostField(const wxString& name, const std::string& value);

    // Text value: trailing white space dropped, sent as UTF-8.
    void SetParameterValue(const wxString& value);
    // Byte value: trailing newlines, tabs and spaces dropped, sent as is.
    void SetParameterValue(const std::string& value);
    void SetParameterValue(const TwPostField& other);

    const wxString& GetName() const { return m_name; }
    const std::string& GetBytes() const { return m_bytes; }
    bool IsRaw() const { return m_raw; }

private:
    wxString m_name;
    std::string m_bytes;
    bool m_raw = false;
};

class TwPostFields {
public:
    bool AddParameter(const TwPostField& parameter);
    bool AddParameter(const wxString& name, const std::string& value);
    void Release() { m_parameters.clear(); }
    const std::map<wxString, TwPostField>& Parameters() const { return m_parameters; }
    size_t size() const { return m_parameters.size(); }

private:
    std::map<wxString, TwPostField> m_parameters;
};
