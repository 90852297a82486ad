// Statement checking: the dispatch over the statement classes, blocks, `let`
// in every form, destructuring, assignment and expression statements.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// Only ASCII letters, digits and the underscore count; a byte of a multi-byte UTF-8 character
// falls outside every range and so ends a word.
bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `word` stands in the text as a whole word.
bool contains_word(const std::string& text, const std::string& word) {
    // The search moves on by one byte after a hit that is part of a longer word, so a later whole
    // one is still found. For "None", the text "Vec<None>" matches at 4 between '<' and '>', while
    // "NoneSuch" fails on the 'S' behind it.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at > 0 && is_word_byte(text[at - 1]);
        const size_t end = at + word.size();
        const bool after = end < text.size() && is_word_byte(text[end]);
        if (!before && !after) return true;
    }
    return false;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that itself contains `from` is
    // not replaced again. `from` must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Only a statement that is itself a jump counts: an `if` whose branches both return is not one,
// and null gives false.
bool is_jump(const AstStmt* stmt) {
    return stmt && (stmt->kind == AstNodeKind::ReturnStmt || stmt->kind == AstNodeKind::BreakStmt ||
                    stmt->kind == AstNodeKind::ContinueStmt);
}

// This looks at the constructor's flag alone. Whether the call really has no arguments is tested
// by finish_let.
bool is_empty_collection_constructor(const std::string& callee) {
    const BuiltinConstructor* row = find_builtin_constructor(callee);
    return row != nullptr && (row->flags & kLearnsElement) != 0;
}

}  // namespace

// Each kind is cast straight to its class, so a node's kind must agree with its real type. Null
// and kinds without a case pass without a check.
void SemanticAnalyzer::visit_stmt(AstStmt* stmt) {
    if (!stmt) return;
    switch (stmt->kind) {
        case AstNodeKind::BlockStmt: return visit_block(static_cast<AstBlockStmt*>(stmt));
        case AstNodeKind::VarDeclStmt:  // also DestructureStmt: the same number
            // One kind number covers two classes, so only a dynamic_cast can tell them apart; a
            // static_cast could read a destructuring node as a let.
            if (auto* let = dynamic_cast<AstVarDeclStmt*>(stmt)) return visit_var_decl(let);
            if (auto* destructure = dynamic_cast<AstDestructureStmt*>(stmt)) return visit_destructure(destructure);
            return;
        case AstNodeKind::AssignStmt: return visit_assign(static_cast<AstAssignStmt*>(stmt));
        case AstNodeKind::IfStmt: return visit_if(static_cast<AstIfStmt*>(stmt));
        case AstNodeKind::ForStmt: return visit_for(static_cast<AstForStmt*>(stmt));
        case AstNodeKind::LoopStmt:
            // The depth covers just the body and is taken back right after, so the statements
            // behind the loop see the old value.
            ++loop_depth;
            visit_stmt(static_cast<AstLoopStmt*>(stmt)->body.get());
            --loop_depth;
            return;
        case AstNodeKind::WhileStmt: return visit_while(static_cast<AstWhileStmt*>(stmt));
        case AstNodeKind::BreakStmt: return visit_break(static_cast<AstBreakStmt*>(stmt));
        case AstNodeKind::ContinueStmt: return visit_continue(static_cast<AstContinueStmt*>(stmt));
        case AstNodeKind::ReturnStmt: return visit_return(static_cast<AstReturnStmt*>(stmt));
        // A deferred body is judged as if it stood in the defer's place.
        case AstNodeKind::DeferStmt: return visit_stmt(static_cast<AstDeferStmt*>(stmt)->body.get());
        case AstNodeKind::ExprStmt: return visit_expr_stmt(static_cast<AstExprStmt*>(stmt));
        case AstNodeKind::ForInStmt: return visit_for_in(static_cast<AstForInStmt*>(stmt));
        case AstNodeKind::ScopeStmt: return visit_scope(static_cast<AstScopeStmt*>(stmt));
        default: return;
    }
}

// `scope db = open_db("main")`: the name holds its value to the end of the
// block, so it is declared like a `let`'s; it is held for its lifetime rather
// than read, so it is never reported as unused.
void SemanticAnalyzer::visit_scope(AstScopeStmt* stmt) {
    // The value is visited before the name is declared, so it cannot refer to the name it is about
    // to fill. A statement without a name still has its value checked.
    const Type value = stmt->value ? visit_expr(stmt->value.get()) : Type();
    if (stmt->name.empty()) return;
    Symbol symbol;
    symbol.name = stmt->name;
    symbol.type = value;
    declare(stmt->name, std::move(symbol));
}

// pending_lets works as a stack shared by nested blocks: a block appends its own lets, walks them
// with next_let, and cuts the list back to first_let on leaving. Positions are kept as indexes
// because an inner block may grow the vector and move its storage.
void SemanticAnalyzer::visit_block(AstBlockStmt* block) {
    push_scope();
    const std::size_t first_let = pending_lets.size();
    count_pending_lets(block);
    std::size_t next_let = first_let;

    // Once a jump was seen, the next non-null statement gets the warning and ends the walk. What
    // follows it is not visited at all, so a block gives at most one such warning of its own.
    const AstStmt* previous_jump = nullptr;
    for (auto& stmt : block->stmts) {
        if (!stmt) continue;
        if (previous_jump) {
            warn_unreachable(previous_jump, stmt.get());
            break;
        }
        // A loose assignment that declares is counted as written, and then replaced
        // by its let: it is reached under the address it was counted by.
        const AstStmt* counted = stmt.get();
        // This must come before the visit, as it may put another node into `stmt`, and it is the
        // new node that has to be checked.
        if (block == loose_body) declare_loose_variable(stmt);
        visit_stmt(stmt.get());
        // The let is counted down only after its visit, so while the initialiser of `let x = ...`
        // is checked, that x still counts as pending.
        reach_pending_let(counted, next_let);
        if (is_jump(stmt.get())) previous_jump = stmt.get();
    }
    // This also has to run after an early break, since the lets behind the jump were counted but
    // never reached.
    forget_pending_lets(first_let, next_let);
    pop_scope();
}

// The lets standing directly in the block, not reached yet; among the loose
// statements also their assignments, the first of which declares a name. A name
// is asked about only while no symbol has it, so counting the later assignments
// too changes no answer.
[[gnu::noinline]] void SemanticAnalyzer::count_pending_lets(const AstBlockStmt* block) {
    // The kind is shared with destructuring; the cast tells the two apart, and is
    // only paid for that kind.
    for (const auto& stmt : block->stmts) {
        if (!stmt) continue;
        const std::string* name = nullptr;
        if (stmt->kind == AstNodeKind::VarDeclStmt) {
            if (auto* let = dynamic_cast<const AstVarDeclStmt*>(stmt.get())) name = &let->name;
        } else if (block == loose_body && stmt->kind == AstNodeKind::AssignStmt) {
            const auto* assign = static_cast<const AstAssignStmt*>(stmt.get());
            // Only a plain `name = value` can declare. An assignment through a target expression,
            // or with an operator such as `+=`, needs something that exists already.
            if (!assign->target && assign->op == "=" && assign->value) name = &assign->target_name;
        }
        if (name == nullptr) continue;
        // A new name starts at zero, and two lets of one name in the block make it 2. The address
        // of the count is stored below, so the map must keep its elements in place when it grows,
        // as std::unordered_map does.
        int& count = pending_let_counts[*name];
        ++count;
        pending_lets.push_back(PendingLet{stmt.get(), &count});
    }
}

// The block's lets are reached in their order, so the one reached is the next
// of the list; any other statement is not the next entry and passes.
void SemanticAnalyzer::reach_pending_let(const AstStmt* stmt, std::size_t& next) {
    // Entries are matched by node address, not by name, so two lets of the same name are counted
    // down one at a time.
    if (next < pending_lets.size() && pending_lets[next].let == stmt) {
        --*pending_lets[next].count;
        ++next;
    }
}

// The lets a jump left unreached leave with their block.
void SemanticAnalyzer::forget_pending_lets(std::size_t first, std::size_t next) {
    // Entries before `next` were already counted down when reached, so only the rest are taken
    // back here. With lets a, b and c and a return after a, this undoes b and c; each count added
    // by the block is thus removed exactly once.
    for (std::size_t i = next; i < pending_lets.size(); ++i) --*pending_lets[i].count;
    pending_lets.resize(first);
}

[[gnu::noinline]] void SemanticAnalyzer::warn_unreachable(const AstStmt* jump, const AstStmt* next) {
    // A jump with a line below 1 has no usable position, so the text leaves the number out. The
    // warning itself points at the first unreachable statement.
    engine->warning(jump->line < 1 ? std::string("unreachable code after terminating statement")
                                   : "unreachable code after line " + std::to_string(jump->line),
                    next->line, next->column, 1);
}

// The initialiser is typed in this small frame; what comes after (with its
// many texts) is finish_let's, so a deep initialiser does not hold it.
void SemanticAnalyzer::visit_var_decl(AstVarDeclStmt* stmt) {
    // A view compares the length first, where a string compared with a literal walks the texts.
    const std::string_view written = stmt->type_text;
    // An empty type text and "auto" both mean that no type was written, and the type is then
    // inferred from the initialiser.
    const bool annotated = !written.empty() && written != "auto";
    if (written == "cstr") report_let_cstr(stmt);
    Type declared = resolve_type(written);

    if (AstExpr* init = stmt->init.get()) {
        if (written != "auto") adopt_annotated_generic_type(init, stmt->type_text);
        if (annotated) {
            // The expectation is tied to this one node and must be set before the visit.
            // finish_let clears the node again under the same `annotated` condition.
            expected_type_node = init;
            expected_type = declared;
        }
        if (init->kind == AstNodeKind::MatchExpr) {
            // This has to be set before the visit: it names the match whose value the let takes,
            // and the flag below tells it from the match of a return.
            value_match = init;
            value_match_is_return = false;
        }
        // `declared` goes in by reference: without a written type, finish_let replaces it with the
        // inferred one, and the symbol below is built from the result.
        finish_let(stmt, declared, visit_expr(init), annotated);
    }

    const std::string& name = stmt->name;
    // `let _ = e` evaluates e and binds nothing.
    if (name == "_") return;
    // The symbol is made only after the initialiser was visited, so in `let x = x + 1` the x on
    // the right cannot be the new one.
    Symbol symbol;
    symbol.name = name;
    symbol.type = std::move(declared);
    symbol.is_mutable = stmt->is_mut;
    // One search: a name the scope holds already keeps its first symbol.
    if (!declare(name, std::move(symbol)) && scopes.size() > 1 && name.compare(0, 2, "__") != 0) {
        engine->error_with_help("'" + name + "' is already declared in this scope",
                                "give the new value another name, or declare it with 'let mut " + name +
                                    "' and assign: '" + name + " = ...'",
                                stmt->line, stmt->column, 1);
    }
    // Pattern bindings made by the parser are not the user's own lets: no
    // unused-variable warning for them.
    if (stmt->is_generated) return;
    // Both tables are keyed by the name alone, so a later let of the same name replaces the
    // earlier entry.
    local_used[name] = take_early_use(name);
    local_decl_pos[name] = {stmt->line, stmt->column};
    // A let at the top of the loose statements is in sight to their end.
    if (loose_body && scopes.size() == loose_scope + 1)
        note_loose_variable(name, stmt->line, stmt->column, stmt == let_from_assignment);
}

[[gnu::noinline]] void SemanticAnalyzer::report_let_cstr(const AstVarDeclStmt* stmt) {
    // This only reports. The caller goes on to resolve the type and declare the name, so later
    // uses do not add errors about an unknown variable.
    engine->error("'cstr' can only be used in an extern fn; declare '" + stmt->name + "' as 'string'", stmt->line,
                  stmt->column, 1);
}

// Everything a `let` checks once its initialiser has its Type: the Mutex
// retyping, type arguments that cannot be inferred, the open `None`,
// inference of the declared type, and the mismatch with a written type.
[[gnu::noinline]] void SemanticAnalyzer::finish_let(AstVarDeclStmt* stmt, Type& declared, Type value, bool annotated) {
    const std::string& name = stmt->name;
    // The initialiser must exist; visit_var_decl calls this only when there is one.
    AstExpr* init = stmt->init.get();
    auto* call = init->kind == AstNodeKind::CallExpr ? static_cast<AstCallExpr*>(init) : nullptr;
    // `let m: Mutex<i64> = Mutex::new(0)` takes the written element type.
    const BuiltinConstructor* constructor = call ? find_builtin_constructor(call->callee) : nullptr;
    if (annotated && constructor && constructor->form == ConstructorForm::Mutex && call->args.size() == 1) {
        const std::string declared_text = declared.to_string();
        if (declared_text.compare(0, 6, "Mutex<") == 0 && declared_text.size() > 7 &&
            declared_text != value.to_string()) {
            // The element type is cut out of the text: "Mutex<i64>" has 10 characters, so 3 are
            // taken from position 6, giving "i64". The size test above keeps out "Mutex<>", which
            // has exactly 7.
            const std::string inner = declared_text.substr(6, declared_text.size() - 7);
            const Type argument = resolve_type(call->type_args);
            const Type wanted = resolve_type(inner);
            const bool numeric_literal =
                call->args[0] && call->args[0]->kind == AstNodeKind::LiteralExpr &&
                (argument.kind == TypeKind::Int || argument.kind == TypeKind::Float) &&
                (wanted.kind == TypeKind::Int || wanted.kind == TypeKind::Float);
            // A literal number takes any written numeric element type, so `Mutex<f64>` accepts
            // `Mutex::new(0)`; other arguments must be assignable. On success both the call node
            // and `value` are changed, so they agree with the written type. Otherwise nothing
            // changes and the comparison further down judges the original value.
            if (numeric_literal || is_assignable(wanted, argument)) {
                call->type_args = inner;
                value = declared;
            }
        }
    }

    if (annotated) {
        expected_type_node = nullptr;
    } else {
        std::string head;
        std::vector<std::string> args;
        // An argument that is still one of the struct's own parameter names was never filled in.
        // If `Box` has the parameter T and the value came out as `Box<T>`, nothing told what T is.
        split_generic_args(value.name, head, args);
        auto found = structs.find(head);
        if (found != structs.end() && found->second && !found->second->type_params.empty()) {
            const auto& params = found->second->type_params;
            for (const std::string& arg : args) {
                if (!name_in_list(params.begin(), params.end(), arg)) continue;
                // Where the surrounding generic parameters also contain the name, it is a real
                // type there and not a gap.
                if (name_in_list(generic_params.begin(), generic_params.end(), arg)) continue;
                engine->error_with_help("cannot infer the type argument " + arg + " of " + head + " for '" +
                                            name + "'",
                                        "write the type: 'let " + name + ": " + head + "<...> = ...'",
                                        stmt->line, stmt->column, 1);
                // One error per let is enough, even when several arguments are open.
                break;
            }
        }
    }

    // The text is taken now because `value` may be moved away below.
    const std::string text = type_annotation_text(value);
    if (stmt->is_generated && holds_drop_value(strip_one_ref_prefix(text), 0)) stmt->holds_drop = true;

    // `checked` means that the open `None` has settled the let, so both the inference and the
    // mismatch test are skipped.
    bool checked = false;
    // A bare `None` goes the ordinary way; this is for one inside a larger type. For "Vec<None>"
    // the help suggests "Vec<Option<T>>".
    if (text != "None" && contains_word(text, "None")) {
        if (!annotated) {
            engine->error_with_help("cannot infer the Option type of `None` in '" + name + "'",
                                    "write the type, with T the value type: 'let " + name + ": " +
                                        replace_all(text, "None", "Option<T>") + " = ...'",
                                    stmt->line, stmt->column, 1);
            declared = Type{};
            // The written type wins only if filling the open `None` from it gives back exactly
            // that type. If not, `checked` stays false and the mismatch test below decides.
            checked = true;
        } else if (unify_type_text(type_annotation_text(declared), text) == type_annotation_text(declared)) {
            checked = true;
        }
    }

    if (!checked && !annotated) {
        // The inferred type is written back into the node, so whoever reads the let's type text
        // afterwards finds it in place of "auto".
        stmt->type_text = text;
        bool from_option = false;
        if (text == "auto" && call && call->callee == "Some") {
            // A `Some(...)` whose Type gave no text gets a second try from the expression itself.
            // If that works, from_option keeps the unknown value type from overwriting the result.
            const std::string option = expr_type_text(init, value);
            if (option != "auto") {
                stmt->type_text = option;
                declared = resolve_type(option);
                from_option = true;
            }
        }
        // This must be read before the move on the following lines, which leaves `value` unfit for
        // use.
        const bool value_unknown = value.kind == TypeKind::Other;
        // The value is not read again: moved, not copied, into the declared type.
        if (!from_option) declared = std::move(value);
        // An earlier let of this name may have left a record, which must not stand for the new
        // variable. A fresh one is kept only for a constructor call with neither arguments nor
        // type arguments whose type is still unknown.
        untyped_collections.erase(name);
        // `HashMap::<string, i32>::new()` names its element types already.
        if (value_unknown && call && call->args.empty() && call->type_args.empty() &&
            is_empty_collection_constructor(call->callee))
            untyped_collections[name] = stmt;
    } else if (!checked) {
        const std::string declared_text = declared.to_string();
        if (declared_text.find("dyn ") == std::string::npos) {
            // Without `dyn` the types must be equal; there is no conversion. An unknown type on
            // either side passes, and so does a function value whose text still has an "unknown"
            // part.
            const bool fine = declared.kind == TypeKind::Other || value.kind == TypeKind::Other ||
                              declared == value ||
                              (declared.kind == TypeKind::Fn && value.kind == TypeKind::Fn &&
                               value.to_string().find("unknown") != std::string::npos);
            if (!fine)
                engine->error("type mismatch in variable initialization: expected " + declared_text + ", got " +
                                  value.to_string(),
                              stmt->line, stmt->column, 1);
        } else if (!is_assignable(declared, value)) {
            // A written type with `dyn` in it accepts values of other types, so equality would be
            // too strict and is_assignable decides.
            report_type_mismatch("type mismatch in variable initialization", declared, value, stmt->line,
                                 stmt->column);
        }
    }
}

void SemanticAnalyzer::visit_destructure(AstDestructureStmt* stmt) {
    const Type value = stmt->init ? visit_expr(stmt->init.get()) : Type{};
    // With "auto" the bindings are typed from the value, otherwise from the written type.
    const Type declared = stmt->type_text == "auto" ? value : resolve_type(stmt->type_text);

    std::vector<std::string> elements;
    // The tuple's outer characters are dropped before splitting: "(i64, string)" has 13
    // characters, and the 11 from position 1 give "i64" and "string". The size test keeps the
    // unsigned subtraction from wrapping.
    if (stmt->is_tuple && declared.kind == TypeKind::Tuple && declared.name.size() >= 2) {
        for (const std::string& piece :
             split_type_args(std::string_view(declared.name).substr(1, declared.name.size() - 2))) {
            std::string_view element = piece;
            while (!element.empty() && element.front() == ' ') element.remove_prefix(1);
            while (!element.empty() && element.back() == ' ') element.remove_suffix(1);
            // The view points into `piece`, which lives only as long as this loop, so the element
            // is copied into its own string.
            if (!element.empty()) elements.emplace_back(element);
        }
    }
    const AstStructDecl* decl = nullptr;
    if (stmt->is_brace) {
        // The struct is looked up by the written text. If it is not found, the bindings are still
        // declared, with an empty Type.
        auto found = structs.find(stmt->type_text);
        if (found != structs.end()) decl = found->second;
    }

    for (size_t i = 0; i < stmt->bindings.size(); ++i) {
        const Binding& binding = stmt->bindings[i];
        Type type;
        if (stmt->is_tuple) {
            // Elements pair with bindings by position; a binding beyond the last element keeps the
            // empty Type.
            if (i < elements.size()) type = resolve_type(elements[i]);
        } else if (stmt->is_brace) {
            if (decl) {
                // In the brace form the binding's type_text holds the field's name, while `name`
                // is the variable it is bound to.
                if (const FieldDecl* field = find_field(*decl, binding.type_text)) {
                    type = resolve_type(field->type_text);
                } else {
                    std::string names;
                    for (const FieldDecl& candidate : decl->fields)
                        names += (names.empty() ? "" : ", ") + candidate.name;
                    engine->error_with_help("'" + stmt->type_text + "' has no field '" + binding.type_text + "'",
                                            "struct destructuring binds fields by name; '" + stmt->type_text +
                                                "' has: " + names,
                                            binding.line, binding.column, 1);
                }
            }
        } else if (declared.kind == TypeKind::Array) {
            // Every binding of an array gets the same element type, whatever its position.
            type = resolve_type(declared.elem);
        }
        Symbol symbol;
        symbol.name = binding.name;
        symbol.type = type;
        symbol.is_mutable = true;
        // The name is declared even after a field error, so its later uses do not fail as
        // undeclared. Destructured names are mutable without `mut`.
        declare(binding.name, std::move(symbol));
    }
}

void SemanticAnalyzer::visit_assign(AstAssignStmt* stmt) {
    Type target;
    if (stmt->target) {
        // A place such as a field or a dereference is visited as an expression to get its type; a
        // plain name takes the other branch and its symbol's type.
        target = visit_expr(stmt->target.get());
        const bool into_box = stmt->target->kind == AstNodeKind::UnaryExpr &&
                              static_cast<const AstUnaryExpr*>(stmt->target.get())->derefs_box;
        check_mutable_place(stmt->target.get(), into_box ? "assign to the value inside {}" : "assign to a field of {}",
                            stmt->line, stmt->column, false);
    } else {
        const std::string& name = stmt->target_name;
        // True means the assignment was dealt with as a declaration, so the checks for an existing
        // variable do not apply.
        if (declare_nested_loose_variable(stmt)) return;
        Symbol* symbol = find_symbol(name);
        if (!symbol) {
            std::string message = "assignment to undeclared variable '" + name + "'";
            const std::string suggestion = suggest_name(name, 3);
            if (!suggestion.empty()) message += "; did you mean '" + suggestion + "'?";
            engine->error(message, stmt->line, stmt->column, 1);
            return;
        }
        check_mutable_global_use(name, stmt->line, stmt->column);
        if (!task_stack.empty()) {
            const std::size_t level = scope_level_of(name);
            // Refused are names from outside the innermost task but not from module level. With
            // module_scope_count 1 and a task scope_depth of 3, levels 1 and 2 are refused, level
            // 0 passes here, and level 3 belongs to the task itself.
            if (level >= module_scope_count && level < task_stack.back().scope_depth) {
                engine->error_with_help("cannot assign to '" + name + "' inside a spawned task: the task has its own copy",
                                        "return the result from the task and read it with .await, or share an "
                                        "Arc<Mutex<T>>",
                                        stmt->line, stmt->column, 1);
                return;
            }
        }
        // This comes after the task test, so a captured immutable variable gets the task's message
        // and not this one.
        if (!symbol->is_mutable) {
            engine->error("cannot assign to immutable variable '" + name + "'", stmt->line, stmt->column, 1);
            return;
        }
        target = symbol->type;
    }

    // `a = [1.0, 2.0]` is typed against the place it goes to, as a `let` is.
    const AstExpr* saved_node = expected_type_node;
    // An assignment can stand inside an initialiser that is still being checked, in a match arm
    // for example, so the outer expectation is saved here and put back after the value's visit.
    Type saved_type = expected_type;
    // Only a plain `=` with an aggregate literal gets the target's type as a hint; other values
    // are typed on their own and then compared.
    if (stmt->op == "=" && is_aggregate_literal(stmt->value.get())) {
        expected_type_node = stmt->value.get();
        expected_type = target;
    }
    const Type value = visit_expr(stmt->value.get());
    expected_type_node = saved_node;
    expected_type = std::move(saved_type);
    const std::string target_text = target.to_string();
    // The rule is the one finish_let uses: equality without `dyn`, with unknown types let through,
    // and is_assignable with it.
    if (target_text.find("dyn ") == std::string::npos) {
        if (target.kind == TypeKind::Other || value.kind == TypeKind::Other || value == target) return;
        const std::string message = "type mismatch in assignment: expected " + target_text + ", got " + value.to_string();
        // For `r = 5`, where r is a mutable reference to the value's type, the likely intent is to
        // write through it, so the help shows `*r = ...`.
        if (!stmt->target && target.kind == TypeKind::MutRef && resolve_type(target.elem) == value) {
            engine->error_with_help(message, "to change the value it points to, write '*" + stmt->target_name + " = ...'",
                                    stmt->line, stmt->column, 1);
        } else {
            engine->error(message, stmt->line, stmt->column, 1);
        }
    } else if (!is_assignable(target, value)) {
        report_type_mismatch("type mismatch in assignment", target, value, stmt->line, stmt->column);
    }
}

void SemanticAnalyzer::visit_expr_stmt(AstExprStmt* stmt) {
    AstExpr* expr = stmt->expr.get();
    if (!expr) return;
    if (expr->kind == AstNodeKind::MatchExpr) {
        auto* match = static_cast<AstMatchExpr*>(expr);
        // A match at the block's tail may supply the block's value, so it stays an expression
        // unless its match_origin is nonzero; in other positions its value is dropped.
        if (stmt != block_tail_stmt || match->match_origin != 0) match->is_statement = true;
    }
    // Set after the visit, so whatever nested blocks stored is overwritten; after a block, the
    // type of its last expression statement remains.
    block_tail_type = visit_expr(expr);

    // A tail call's result is the block's value and so not lost; only the others are checked.
    if (expr->kind == AstNodeKind::MethodCallExpr && stmt != block_tail_stmt) check_unused_result(stmt);
}

[[gnu::noinline]] void SemanticAnalyzer::check_unused_result(const AstExprStmt* stmt) {
    const auto* call = static_cast<const AstMethodCallExpr*>(stmt->expr.get());
    const std::string& method = call->method;
    const BuiltinMethod* row = find_builtin_method("Vec", method);
    if (!call->args.empty() || row == nullptr || !row->must_use) return;
    // Arrays share the `Vec` table, so a receiver text beginning with "[" is accepted too. Other
    // receivers may have a method of the same name, which this row says nothing about.
    if (call->receiver_type.compare(0, 4, "Vec<") != 0 && call->receiver_type.compare(0, 1, "[") != 0) return;
    engine->report(DiagnosticKind::Warning, "'" + method + "()' returns a new collection; the result is unused",
                   call->line, call->column, 1, "",
                   "keep it: 'v = v." + method + "()', or 'let r = v." + method + "()'", "", {});
}

}  // namespace kest::frontend
