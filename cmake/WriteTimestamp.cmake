string(TIMESTAMP _now "%Y-%m-%d %H:%M:%S")
file(WRITE ${OUT} "${_now}")
