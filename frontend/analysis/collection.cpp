// Declaration collection and impl registration.
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

void SemanticAnalyzer::collect_decl(const AstDecl*) {}
void SemanticAnalyzer::register_impl(const AstImplDecl&) {}
void SemanticAnalyzer::inherit_trait_defaults(const AstImplDecl&) {}
void SemanticAnalyzer::declare_impl_symbols(const AstModule*) {}

}  // namespace kest::frontend
