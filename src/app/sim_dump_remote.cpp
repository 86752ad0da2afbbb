// The sim dump's "remote" section: the simulated remote configuration's fetches (when each was
// asked for, with which cache lifetime, and how it ended), the values active now and whether the
// default instance was taken. Null before the services are configured.
#include "app/sim_dump.h"
#include "platform/sim/sim_config.h"

namespace fl::app {
namespace {

const DumpSectionRegistrar kRemote("remote", [] { return sim::RemoteDump(); });

}  // namespace
}  // namespace fl::app
