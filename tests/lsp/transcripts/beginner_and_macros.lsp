# Beginner syntax and macros on the road of a document: both are rewritten before
# parsing, and their faults arrive as syntax errors.
#
# A beginner file parses once rewritten: nothing to publish.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/beginner.kest","languageId":"kest","version":1,"text":"{{file:beginner.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/beginner.kest", "diagnostics": []}}
# Errors stand at the text as written: below a make block that the rewriting joins
# into one line, and at the start of a say statement for its generated parenthesis.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/beginner.kest","version":2},"contentChanges":[{"text":"{{file:beginner_errors.kest}}"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/beginner.kest", "diagnostics": [{"range": {"start": {"line": 4, "character": 4}, "end": {"line": 4, "character": 15}}, "severity": 1, "source": "kest", "message": "expected variable name after 'let'"},{"range": {"start": {"line": 6, "character": 0}, "end": {"line": 6, "character": 11}}, "severity": 1, "source": "kest", "message": "expected expression"}]}}
# With CRLF line ends, `for each` lines are rewritten like the others.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/crlf.kest","languageId":"kest","version":1,"text":"{{file:beginner_crlf.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/crlf.kest", "diagnostics": []}}
# A call with two arguments of a macro that takes one: only the arity error.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/macro.kest","languageId":"kest","version":1,"text":"{{file:macro_arity.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/macro.kest", "diagnostics": [{"range": {"start": {"line": 3, "character": 12}, "end": {"line": 3, "character": 23}}, "severity": 1, "source": "kest", "message": "macro 'sq' takes 1 argument(s) but 2 were given"}]}}
