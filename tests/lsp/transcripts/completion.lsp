# Completion answers the same 38 items whatever the params: a document that is
# not open, another position, no params. Without an id it is a notification and
# gets no answer.
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/completion","params":{"textDocument":{"uri":"file:///missing.kest"},"position":{"line":0,"character":0}}}
<-- {"jsonrpc": "2.0", "id": 2, "result": {{raw:completion_items.json}}}
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///c.kest","text":"fn main() {\n    pri\n}\n"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///c.kest", "diagnostics": [{"range": {"start": {"line": 1, "character": 4}, "end": {"line": 1, "character": 15}}, "severity": 1, "source": "kest", "message": "use of undeclared identifier 'pri'; did you mean 'Err'?"}]}}
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/completion","params":{"textDocument":{"uri":"file:///c.kest"},"position":{"line":1,"character":7},"context":{"triggerKind":2,"triggerCharacter":"."}}}
<-- {"jsonrpc": "2.0", "id": 3, "result": {{raw:completion_items.json}}}
--> {"jsonrpc":"2.0","id":4,"method":"textDocument/completion"}
<-- {"jsonrpc": "2.0", "id": 4, "result": {{raw:completion_items.json}}}
--> {"jsonrpc":"2.0","method":"textDocument/completion"}
