// Form parameters of a POST job, sent as "name=value&..." in name order.
#pragma once

#include <wx/string.h>

#include <map>
#include <string>

class CPostParameter {
public:
    CPostParameter() = default;
    CPostParameter(const wxString& name, const wxString& value);
    CPostParameter(const wxString& name, const std::string& value);

    void SetParameterName(const wxString& name) { m_name = name; }
    // Text value: trailing white space dropped, sent as UTF-8.
    void SetParameterValue(const wxString& value);
    // Byte value: trailing newlines, tabs and spaces dropped, sent as is.
    void SetParameterValue(const std::string& value);
    void SetParameterValue(const CPostParameter& other);

    const wxString& GetName() const { return m_name; }
    const wxString& GetText() const { return m_text; }
    const std::string& GetBytes() const { return m_bytes; }
    bool IsRaw() const { return m_raw; }

private:
    wxString m_name;
    wxString m_text;
    std::string m_bytes;
    bool m_raw = false;
};

class CPostParametersList {
public:
    bool AddParameter(const CPostParameter& parameter);
    bool AddParameter(const wxString& name, const std::string& value);
    void Release() { m_parameters.clear(); }
    const std::map<wxString, CPostParameter>& Parameters() const { return m_parameters; }
    size_t size() const { return m_parameters.size(); }

private:
    std::map<wxString, CPostParameter> m_parameters;
};
