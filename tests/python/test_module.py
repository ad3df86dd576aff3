import velkorin


def test_version():
    assert velkorin.__version__ == "1.1.0"
