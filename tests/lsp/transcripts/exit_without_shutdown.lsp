# "exit" ends the process with status 0 whether or not "shutdown" came first;
# nothing after it is read.
--> {"jsonrpc":"2.0","method":"exit"}
--> {"jsonrpc":"2.0","id":1,"method":"shutdown"}
exit 0
