# The road of a changed document: every didOpen and didChange publishes the
# syntax errors of the text, in the order reported, each with an 11-character
# range from its column and its message quoted as JSON.
#
# Three errors; the message with double quotes arrives escaped, and the warning
# of the unknown attribute is not published.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/errors.kest","languageId":"kest","version":1,"text":"{{file:syntax_errors.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/errors.kest", "diagnostics": [{"range": {"start": {"line": 5, "character": 19}, "end": {"line": 5, "character": 30}}, "severity": 1, "source": "kest", "message": "expected the reason as a string: #[ignore = \"reason\"]"},{"range": {"start": {"line": 6, "character": 12}, "end": {"line": 6, "character": 23}}, "severity": 1, "source": "kest", "message": "expected '->' and return type, or '{' to start the function body"},{"range": {"start": {"line": 7, "character": 18}, "end": {"line": 7, "character": 29}}, "severity": 1, "source": "kest", "message": "expected ',' or '}' after field"}]}}
# A clean text publishes the empty list.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/errors.kest","version":2},"contentChanges":[{"text":"{{file:clean.kest}}"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/errors.kest", "diagnostics": []}}
# A change without "contentChanges" changes nothing and publishes nothing.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/errors.kest","version":3}}}
# A change for a document never opened stores the text and analyses it.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/new.kest","version":1},"contentChanges":[{"text":"fn f() 5\n"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/new.kest", "diagnostics": [{"range": {"start": {"line": 0, "character": 7}, "end": {"line": 0, "character": 18}}, "severity": 1, "source": "kest", "message": "expected '->' and return type, or '{' to start the function body"}]}}
# Closing publishes the empty list; the document is gone, so a later change
# without a text finds nothing to analyse.
--> {"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///w/new.kest"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/new.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/new.kest"},"position":{"line":0,"character":3}}}
<-- {"jsonrpc": "2.0", "id": 2, "result": null}
