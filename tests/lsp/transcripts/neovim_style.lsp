# Messages as Neovim writes them: keys in another order and every "/" escaped,
# in the method name as well as in the URI (which is echoed as received).
--> {"params":{"textDocument":{"languageId":"","text":"\/\/ comment\nfn main() {}\n","version":0,"uri":"file:\/\/\/tmp\/nv.kest"}},"method":"textDocument\/didOpen","jsonrpc":"2.0"}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:\/\/\/tmp\/nv.kest", "diagnostics": []}}
--> {"id":3,"params":{"textDocument":{"uri":"file:\/\/\/tmp\/nv.kest"}},"method":"textDocument\/foldingRange","jsonrpc":"2.0"}
<-- {"jsonrpc":"2.0","id":3,"result":[]}
--> {"id":4,"method":"shutdown","jsonrpc":"2.0"}
<-- {"jsonrpc": "2.0", "id": 4, "result": null}
--> {"method":"exit","jsonrpc":"2.0"}
exit 0
