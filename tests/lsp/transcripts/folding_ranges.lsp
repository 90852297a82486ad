# Folding: the comment run (0-1), the import run (2-4) and the body of main
# (6-9); braces in the string and the comment inside main do not count.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/folding.kest","text":"{{file:folding.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/folding.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"file:///w/folding.kest"}}}
<-- {"jsonrpc":"2.0","id":1,"result":[{"startLine":0,"endLine":1,"kind":"comment"},{"startLine":2,"endLine":4,"kind":"imports"},{"startLine":6,"endLine":9}]}
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"file:///w/closed.kest"}}}
<-- {"jsonrpc":"2.0","id":2,"result":[]}
