# Opening, changing and closing documents publishes one notification each; the
# URI is echoed exactly as the client wrote it, escapes included.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:\/\/\/tmp\/hello.kest","languageId":"kest","version":1,"text":"{{file:hello.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:\/\/\/tmp\/hello.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:\/\/\/tmp\/hello.kest","version":2},"contentChanges":[{"text":"fn main() {}\n"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:\/\/\/tmp\/hello.kest", "diagnostics": []}}
# Without "contentChanges" nothing is stored and nothing is published.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:\/\/\/tmp\/hello.kest","version":3}}}
# didOpen without a text does nothing either.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///tmp/other.kest"}}}
# A change for a document never opened stores it.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///tmp/new.kest","version":1},"contentChanges":[{"text":"let y = 1"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///tmp/new.kest", "diagnostics": [{"range": {"start": {"line": 0, "character": 4}, "end": {"line": 0, "character": 15}}, "severity": 2, "source": "kest", "message": "unused variable 'y' (prefix with '_' to silence)"}]}}
--> {"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:\/\/\/tmp\/hello.kest"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:\/\/\/tmp\/hello.kest", "diagnostics": []}}
# A body that is not JSON (a text that never ends) gets the parse error; nothing is stored.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///tmp/cut.kest","text":"fn main() {
<-- {"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error: the message is not JSON"}}
# A uri with a raw control byte is kept and sent back re-encoded, so that answers stay JSON.
raw: Content-Length: 116\r\n\r\n{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///tmp/a\x01b.kest","text":""}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///tmp/a\u0001b.kest", "diagnostics": []}}
