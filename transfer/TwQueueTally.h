// TwQueueTally: the counts of the queue table's rows (all, and those not
// waiting for a confirmation), in total and per server, kept next to the
// table so that the counts the workers ask for with every job are look-ups
// instead of table scans.
#pragma once

#include "TwTransferTypes.h"

#include <map>
#include <unordered_map>

class TwQueueTally {
public:
    // The row of `jobNumber` now holds `confirm` and `server` (added or replaced).
    void Put(unsigned long jobNumber, int confirm, int server) {
        Remove(jobNumber);
        m_rows[jobNumber] = Row{confirm, server};
        Add(Row{confirm, server}, 1);
    }

    void Remove(unsigned long jobNumber) {
        const auto found = m_rows.find(jobNumber);
        if (found == m_rows.end()) return;
        Add(found->second, -1);
        m_rows.erase(found);
    }

    void Clear() {
        m_rows.clear();
        m_servers.clear();
        m_all = Counts();
    }

    // Rows of `server` (-1: of every server); only those not waiting for a
    // confirmation when `schedulableOnly`.
    int Count(bool schedulableOnly, int server) const {
        const Counts* counts = &m_all;
        if (server != -1) {
            const auto found = m_servers.find(server);
            if (found == m_servers.end()) return 0;
            counts = &found->second;
        }
        return schedulableOnly ? counts->schedulable : counts->rows;
    }

private:
    struct Row {
        int confirm;
        int server;
    };
    struct Counts {
        int rows = 0;
        int schedulable = 0;
    };

    void Add(const Row& row, int delta) {
        const int schedulable = row.confirm != CONFIRM_ASK ? delta : 0;
        m_all.rows += delta;
        m_all.schedulable += schedulable;
        Counts& server = m_servers[row.server];
        server.rows += delta;
        server.schedulable += schedulable;
        if (server.rows == 0) m_servers.erase(row.server);
    }

    std::unordered_map<unsigned long, Row> m_rows;
    std::map<int, Counts> m_servers;
    Counts m_all;
};
