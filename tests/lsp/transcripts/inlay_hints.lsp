# Inlay hints for each literal kind; a written type, a trailing ";" after
# true/false and a call give none. The requested range is ignored.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/inlay_hints.kest","text":"{{file:inlay_hints.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/inlay_hints.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/inlayHint","params":{"textDocument":{"uri":"file:///w/inlay_hints.kest"},"range":{"start":{"line":0,"character":0},"end":{"line":1,"character":0}}}}
<-- {"jsonrpc":"2.0","id":1,"result":[{"position":{"line":0,"character":5},"label":": i32","kind":1},{"position":{"line":1,"character":11},"label":": i32","kind":1},{"position":{"line":2,"character":5},"label":": f64","kind":1},{"position":{"line":3,"character":5},"label":": string","kind":1},{"position":{"line":4,"character":5},"label":": bool","kind":1}]}
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/inlayHint","params":{"textDocument":{"uri":"file:///w/closed.kest"}}}
<-- {"jsonrpc":"2.0","id":2,"result":[]}
