// The stages after parsing, run in turn.
#include "frontend/pipeline.h"

#include <cstddef>
#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

// Lends the analyzer's drop places, node types and destructor test to the ownership checker by
// pointer and reference, so `analyzer` has to stay alive until check_module returns.
void analyze_module(SemanticAnalyzer& analyzer, AstModule* module) {
    analyzer.analyze(module);
    DiagnosticEngine* engine = analyzer.engine;
    if (engine->has_errors()) return;
    // Marks where the checker's own reports begin; show_reports_as_written gets this index.
    const std::size_t first_report = engine->diagnostics.size();
    OwnershipChecker checker(engine, CheckerOptions{});
    checker.drop_places = &analyzer.drop_places;
    if (!analyzer.drop_types.empty())
        checker.holds_drop = [&analyzer](const std::string& text) { return analyzer.holds_drop_value(text, 0); };
    checker.node_types = &analyzer.node_types;
    checker.check_module(module);
    analyzer.show_reports_as_written(first_report, *module);
}

}  // namespace kest::frontend
