// Returned references: a returned borrow must come from where the signature
// says, never from something that dies when the function returns.
#include <set>
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/analysis/type_text.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

// Each origin goes through the tests in a fixed order: does the data outlive the call, does the
// signature name a lifetime, and does that lifetime fit. The first one that fails ends the work on
// that origin.
void OwnershipChecker::check_return(const Origins& returned, int32_t line, int32_t column) {
    if (!current_fn || !type_holds_borrow(current_fn->return_type)) return;
    const std::string lifetime = first_lifetime(current_fn->return_type);
    std::set<int32_t> handled;
    for (const Origin& o : returned) {
        // The same variable can occur several times, as when a returned tuple borrows from it
        // twice; the set lets it through once, so it is reported once.
        if (o.var < 0 || o.var >= static_cast<int32_t>(vars.size()) || !handled.insert(o.var).second) continue;
        const VarInfo& v = vars[o.var];
        const std::string q = "'" + v.name + "'";
        // Only a parameter that is itself a reference points at data that outlives the call.
        if (!v.is_param || !v.is_ref) {
            const std::string message = !v.is_param
                                            ? "cannot return a reference to local variable " + q
                                            : "cannot return a reference to parameter " + q + ", which this function owns";
            if (error(message,
                      q + " is dropped when the function returns; return an owned value instead, or take the data as "
                          "a reference parameter",
                      line, column) &&
                v.line > 0) {
                engine->add_related(v.line, v.col, 1, q + " is declared here");
            }
            continue;
        }
        if (lifetime.empty()) {
            // Without a lifetime, a method may borrow from self alone, while a function without
            // self passes with any reference parameter.
            if (current_fn->has_self && !v.is_self) {
                error("this method returns a reference borrowed from " + q +
                          ", but without annotations a method's returned reference borrows from 'self'",
                      "add a lifetime: fn " + current_fn->name + "<'a>(self, " + v.name + ": &'a T) -> &'a R", line,
                      column);
            }
            continue;
        }
        if (lifetime == "'static") {
            error("cannot return data borrowed from " + q + " as 'static",
                  "a 'static reference must point at data that lives for the whole program", line, column);
            continue;
        }
        const std::string own = first_lifetime(v.type);
        if (own == lifetime) continue;
        const std::string suffix = own.empty() ? ", which has no lifetime annotation" : ", whose lifetime is " + own;
        std::string rest = trim_spaces(strip_lifetimes(v.type));
        // Drops the leading '&' so that the new lifetime can be put behind it: for x of type &'b
        // str and a return lifetime 'a, the advice reads "x: &'a str". The empty case is kept
        // apart because substr(1) throws on an empty string.
        rest = trim_spaces(rest.empty() ? rest : rest.substr(1));
        error("lifetime mismatch: the returned reference must live for " + lifetime + ", but it borrows from " + q +
                  suffix,
              "declare the parameter as '" + v.name + ": &" + lifetime + " " + rest + "'", line, column);
    }
}

}  // namespace kest::frontend
