"""The error a stopped computation raises."""


class StopError(ValueError):
    """The computation stopped; the text is the program's own message.

    `reason` is the message without the closing ". Process stopped.".
    """

    def __init__(self, reason):
        super().__init__(f"{reason}. Process stopped.")
        self.reason = reason

    def __reduce__(self):
        # Travels between Dask workers and the client intact.
        return (type(self), (self.reason,))
