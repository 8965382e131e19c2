// Events the engine queues to a job's handler, and the one a worker posts to
// the engine when a job waits for the owner's confirmation. They are
// wxThreadEvents (wxBase; made to cross threads): the integer is the job
// number, the extra long the job's state and the payload the record
// (TwTransferJob*).
#pragma once

#include <wx/event.h>

wxDECLARE_EVENT(twEVT_WORKER_PROGRESS, wxThreadEvent);
wxDECLARE_EVENT(twEVT_WORKER_STATUS, wxThreadEvent);
wxDECLARE_EVENT(twEVT_WORKER_ASKCONFIRM, wxThreadEvent);
