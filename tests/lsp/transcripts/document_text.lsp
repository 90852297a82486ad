# How the text of a document is read out of a notification.
#
# The key is "text" followed by a colon: a "languageId" whose value is "text"
# comes first and must not be taken for it.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/a.kest","languageId":"text","version":1,"text" : "fn f() 5"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/a.kest", "diagnostics": [{"range": {"start": {"line": 0, "character": 7}, "end": {"line": 0, "character": 18}}, "severity": 1, "source": "kest", "message": "expected '->' and return type, or '{' to start the function body"}]}}
# \u0041 is the one letter A: the error after the string stands where it
# would for the text written with A itself.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/a.kest","version":2},"contentChanges":[{"text":"fn f(s: String = \"\u0041\") 5"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/a.kest", "diagnostics": [{"range": {"start": {"line": 0, "character": 22}, "end": {"line": 0, "character": 33}}, "severity": 1, "source": "kest", "message": "expected '->' and return type, or '{' to start the function body"}]}}
# \/ is a slash (Neovim writes every slash so): the comment stays a comment.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:\/\/\/w\/a.kest","version":3},"contentChanges":[{"text":"\/\/ a comment\nfn main() {\n    let half = 4 \/ 2\n}\n"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:\/\/\/w\/a.kest", "diagnostics": [{"range": {"start": {"line": 2, "character": 8}, "end": {"line": 2, "character": 19}}, "severity": 2, "source": "kest", "message": "unused variable 'half' (prefix with '_' to silence)"}]}}
