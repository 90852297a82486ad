# Every request for a document that is not open gets one reply in its own head
# style with the empty result; a rename, which cannot be done, gets an error.
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///missing.kest"},"position":{"line":0,"character":0}}}
<-- {"jsonrpc": "2.0", "id": 1, "result": null}
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///missing.kest"},"position":{"line":0,"character":0}}}
<-- {"jsonrpc": "2.0", "id": 3, "result": null}
--> {"jsonrpc":"2.0","id":4,"method":"textDocument/references","params":{"textDocument":{"uri":"file:///missing.kest"},"position":{"line":0,"character":0},"context":{"includeDeclaration":true}}}
<-- {"jsonrpc":"2.0","id":4,"result":[]}
--> {"jsonrpc":"2.0","id":5,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///missing.kest"},"options":{"tabSize":4,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":5,"result":null}
--> {"jsonrpc":"2.0","id":6,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///missing.kest"},"position":{"line":0,"character":0},"newName":"y"}}
<-- {"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"no name to rename here"}}
--> {"jsonrpc":"2.0","id":7,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///missing.kest"},"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"context":{"diagnostics":[]}}}
<-- {"jsonrpc":"2.0","id":7,"result":[]}
--> {"jsonrpc":"2.0","id":8,"method":"textDocument/inlayHint","params":{"textDocument":{"uri":"file:///missing.kest"},"range":{"start":{"line":0,"character":0},"end":{"line":9,"character":0}}}}
<-- {"jsonrpc":"2.0","id":8,"result":[]}
--> {"jsonrpc":"2.0","id":9,"method":"textDocument/semanticTokens/full","params":{"textDocument":{"uri":"file:///missing.kest"}}}
<-- {"jsonrpc":"2.0","id":9,"result":{"data":[]}}
--> {"jsonrpc":"2.0","id":10,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"file:///missing.kest"}}}
<-- {"jsonrpc":"2.0","id":10,"result":[]}
