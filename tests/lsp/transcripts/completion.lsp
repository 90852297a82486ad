# Completion answers in the spaced style.
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/completion","params":{"textDocument":{"uri":"file:///missing.kest"},"position":{"line":0,"character":0}}}
<-- {"jsonrpc": "2.0", "id": 2, "result": []}
