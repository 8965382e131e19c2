// The ordered, persisted collection behind the site collection and the
// hosting-account collection. Every change is announced with the
// collection's notification name (delivered soon, on the main thread);
// the whole collection is stored as a property-list array, one dictionary
// per object, written atomically.
#pragma once

#include "TwDataFolder.h"
#include "TwNotificationCenter.h"
#include "TwPlist.h"

#include <wx/log.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

template <class T>
class TwManagedArray {
public:
    using Object = std::shared_ptr<T>;

    virtual ~TwManagedArray() = default;

    // Object to dictionary; none leaves the object out of the file.
    virtual std::optional<TwPlistValue> newSerializedObject(const T& object) const {
        (void)object;
        return std::nullopt;
    }
    // Dictionary to a new object; none skips the entry.
    virtual Object newDeSerializeObject(const TwPlistValue& dictionary) const {
        (void)dictionary;
        return nullptr;
    }

    void addObject(Object object) {
        if (!object) return;
        const T* raw = object.get();
        m_objects.push_back(std::move(object));
        postChangeNotification(raw);
    }
    void removeAllObjects() {
        m_objects.clear();
        postChangeNotification(nullptr);
    }
    void removeObject(const T* object) {
        std::erase_if(m_objects, [object](const Object& o) { return o.get() == object; });
        postChangeNotification(nullptr);
    }
    void removeObjectsAtIndexes(const std::set<std::size_t>& indexes) {
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
            if (*it < m_objects.size()) m_objects.erase(m_objects.begin() + static_cast<long>(*it));
        }
        postChangeNotification(nullptr);
    }
    // Inserts objects[i] at the i-th smallest index, as an index set would.
    void insertObjects(const std::vector<Object>& objects, const std::set<std::size_t>& indexes) {
        auto index = indexes.begin();
        for (const Object& object : objects) {
            if (index == indexes.end()) break;
            const std::size_t at = std::min(*index, m_objects.size());
            m_objects.insert(m_objects.begin() + static_cast<long>(at), object);
            ++index;
        }
        postChangeNotification(nullptr);
    }
    std::vector<Object> objectsAtIndexes(const std::set<std::size_t>& indexes) const {
        std::vector<Object> out;
        for (std::size_t i : indexes) {
            if (i < m_objects.size()) out.push_back(m_objects[i]);
        }
        return out;
    }
    Object getObjectByIndex(long index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_objects.size()) return nullptr;
        return m_objects[static_cast<std::size_t>(index)];
    }
    std::size_t count() const { return m_objects.size(); }
    const std::vector<Object>& objects() const { return m_objects; }

    void postChangeNotification(const void* object) const {
        if (m_notificationName.empty()) return;
        TwNotificationCenter::defaultCenter().postObject(m_notificationName, object, TwDelivery::Soon);
    }

    void setSaveDir(const wxString& dir) { m_saveDir = dir; }
    const wxString& saveDir() const { return m_saveDir; }
    void setSaveFileName(const wxString& name) { m_saveFileName = name; }
    const wxString& saveFileName() const { return m_saveFileName; }
    std::filesystem::path savePath() const { return TwStringToPath(m_saveDir) / TwStringToPath(m_saveFileName); }

    // Writes every object atomically; on failure the old file and the
    // collection stay as they were.
    bool saveXMLFile(std::string* error = nullptr) const {
        TwPlistValue root = TwPlistValue::array();
        for (const Object& object : m_objects) {
            if (auto dictionary = newSerializedObject(*object)) root.append(std::move(*dictionary));
        }
        std::error_code ec;
        std::filesystem::create_directories(TwStringToPath(m_saveDir), ec);
        const TwWriteResult written = TwPlistWriteFile(savePath(), root, m_fileMode);
        if (!written) {
            wxLogError("Error Saving File: %s (%s)", TwPathToString(savePath()), wxString::FromUTF8(written.error));
            if (error) *error = written.error;
            return false;
        }
        return true;
    }

    // Replaces the collection with the file's objects. A missing file or
    // one that is not a property-list array changes nothing.
    bool loadXMLFile(std::string* error = nullptr) {
        auto root = TwPlistReadFile(savePath(), error);
        if (!root) return false;
        if (!root->isArray()) {
            if (error) *error = "\"" + savePath().string() + "\" does not hold a list";
            return false;
        }
        m_objects.clear();
        for (const TwPlistValue& entry : root->items()) {
            if (!entry.isDictionary()) {
                wxLogWarning("Skipping an entry of %s that is not a dictionary", TwPathToString(savePath()));
                continue;
            }
            if (Object object = newDeSerializeObject(entry)) m_objects.push_back(std::move(object));
        }
        postChangeNotification(nullptr);
        return true;
    }

protected:
    explicit TwManagedArray(std::string notificationName = {}, unsigned fileMode = 0644)
        : m_notificationName(std::move(notificationName)), m_fileMode(fileMode) {}

    std::vector<Object> m_objects;

private:
    wxString m_saveDir;
    wxString m_saveFileName;
    std::string m_notificationName;
    unsigned m_fileMode;
};
