# Semantic tokens: five integers per token, positions relative to the token before.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/semantic_tokens.kest","text":"{{file:semantic_tokens.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/semantic_tokens.kest", "diagnostics": [{"range": {"start": {"line": 0, "character": 4}, "end": {"line": 0, "character": 15}}, "severity": 2, "source": "kest", "message": "unused variable 'x' (prefix with '_' to silence)"}]}}
# let x = 5 / fn add(a: i32, b: i32) -> i32 { a + b }
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/semanticTokens/full","params":{"textDocument":{"uri":"file:///w/semantic_tokens.kest"}}}
<-- {"jsonrpc":"2.0","id":1,"result":{"data":[0,0,3,0,0,0,4,1,3,1,0,4,1,6,0,1,0,2,0,0,0,3,3,1,1,0,4,1,4,1,0,3,3,2,4,0,5,1,4,1,0,3,3,2,4,0,8,3,2,4,0,6,1,4,0,0,4,1,4,0]}}
# The text as Neovim escapes it: "\/\/" is a comment once decoded.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/semantic_tokens.kest"},"contentChanges":[{"text":"\/\/ c\nx"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/semantic_tokens.kest", "diagnostics": [{"range": {"start": {"line": 1, "character": 0}, "end": {"line": 1, "character": 11}}, "severity": 1, "source": "kest", "message": "use of undeclared identifier 'x'; did you mean 'Ok'?"}]}}
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/semanticTokens/full","params":{"textDocument":{"uri":"file:///w/semantic_tokens.kest"}}}
<-- {"jsonrpc":"2.0","id":2,"result":{"data":[0,0,4,8,0,1,0,1,3,0]}}
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/semanticTokens/full","params":{"textDocument":{"uri":"file:///w/closed.kest"}}}
<-- {"jsonrpc":"2.0","id":3,"result":{"data":[]}}
