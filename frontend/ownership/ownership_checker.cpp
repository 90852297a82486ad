#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

OwnershipChecker::OwnershipChecker(DiagnosticEngine* engine, CheckerOptions options)
    : engine(engine), options(options) {}

OwnershipChecker::~OwnershipChecker() = default;

// The flow walks are not written yet: the module pass checks nothing so far.
void OwnershipChecker::check_module(const AstModule* module) {
    (void)module;
    (void)engine;
    (void)options;
}

}  // namespace kest::frontend
