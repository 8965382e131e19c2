/*
 * Keeps each POST parameter's bytes ready to send, with trailing white space trimmed in both of
 * the ways values arrive. TwPostFields keys parameters by name in a map, so a repeated name
 * updates the stored value in place.
 */
#include "TwPostFields.h"

TwPostField::TwPostField(const wxString& name, const wxString& value) : m_name(name) {
    SetParameterValue(value);
}

TwPostField::TwPostField(const wxString& name, const std::string& value) : m_name(name) {
    SetParameterValue(value);
}

void TwPostField::SetParameterValue(const wxString& value) {
    wxString text = value;
    // Trim(true) removes white space from the right end only; leading blanks are kept.
    text.Trim(true);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    m_bytes.assign(utf8.data(), utf8.length());
    m_raw = false;
}

void TwPostField::SetParameterValue(const std::string& value) {
    const size_t end = value.find_last_not_of("\n\t ");
    // A value of only newlines, tabs and spaces becomes empty.
    m_bytes = end == std::string::npos ? std::string() : value.substr(0, end + 1);
    m_raw = true;
}

void TwPostField::SetParameterValue(const TwPostField& other) {
    // Only the value and its kind are copied; the name stays as it is.
    m_bytes = other.m_bytes;
    m_raw = other.m_raw;
}

bool TwPostFields::AddParameter(const TwPostField& parameter) {
    auto found = m_parameters.find(parameter.GetName());
    // For a duplicate name the stored field keeps its place and takes the new value; the call
    // returns true in both cases.
    if (found != m_parameters.end()) {
        found->second.SetParameterValue(parameter);
    } else {
        m_parameters.emplace(parameter.GetName(), parameter);
    }
    return true;
}

bool TwPostFields::AddParameter(const wxString& name, const std::string& value) {
    return AddParameter(TwPostField(name, value));
}
